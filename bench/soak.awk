# Turns the soak's lines (minute=N and memory figures as key=value words) into a Markdown table:
# each figure at minutes 5, 10 and 60 and at the end, its lowest and highest from minute 10 on,
# and its growth per hour from minute 10 on: the slope of the least-squares line through every
# minute, which a figure that goes up and down from one minute to the next does not sway as the
# two ends alone would.

{
    for (i = 1; i <= NF; ++i) {
        split($i, pair, "=")
        if (pair[1] == "minute") {
            minute = pair[2]
            continue
        }
        if (!(pair[1] in known)) {
            known[pair[1]] = 1
            keys[++nkeys] = pair[1]
        }
        value[pair[1], minute] = pair[2]
    }
    last = minute
}

function at(key, m) {
    return ((key, m) in value) ? sprintf("%.1f", value[key, m]) : "-"
}

# MB per hour, from minute 10 to the end; a dash for fewer than two minutes.
function growth(key,    m, n, sx, sy, sxx, sxy, slope) {
    for (m = 10; m <= last; ++m) {
        if (!((key, m) in value))
            continue
        ++n
        sx += m
        sy += value[key, m]
        sxx += m * m
        sxy += m * value[key, m]
    }
    if (n < 2 || n * sxx == sx * sx)
        return "-"
    slope = 60 * (n * sxy - sx * sy) / (n * sxx - sx * sx)
    # Rounding leaves a flat figure's tiny float error signed.
    return sprintf("%+.2f", slope > -0.005 && slope < 0.005 ? 0 : slope)
}

# "lowest-highest" from minute 10 to the end.
function range(key,    m, low, high) {
    for (m = 10; m <= last; ++m) {
        if (!((key, m) in value))
            continue
        if (low == "" || value[key, m] < low)
            low = value[key, m]
        if (high == "" || value[key, m] > high)
            high = value[key, m]
    }
    return low == "" ? "-" : sprintf("%.1f-%.1f", low, high)
}

END {
    names["rss_mb"] = "resident set"
    names["anon_mb"] = "anonymous"
    names["heap_mb"] = "of which the [heap] segment (glibc's heap; jemalloc maps its own)"
    names["file_mb"] = "mapped files"
    names["shmem_mb"] = "shared memory"
    print "| memory, MB | minute 5 | minute 10 | minute 60 | minute " last " | lowest-highest after minute 10 | growth per hour after minute 10 |"
    print "|---|---|---|---|---|---|---|"
    for (k = 1; k <= nkeys; ++k) {
        key = keys[k]
        print "| " ((key in names) ? names[key] : key) " | " at(key, 5) " | " at(key, 10) " | " at(key, 60) " | " at(key, last) " | " range(key) " | " growth(key) " |"
    }
}
