# Turns the soak's lines (minute=N and memory figures as key=value words) into a Markdown table:
# each figure at minutes 5, 10 and 60 and at the end, and its growth per hour from minute 10 on.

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

END {
    names["rss_mb"] = "resident set"
    names["anon_mb"] = "anonymous"
    names["heap_mb"] = "of which malloc heap"
    names["file_mb"] = "mapped files"
    names["shmem_mb"] = "shared memory"
    print "| memory, MB | minute 5 | minute 10 | minute 60 | minute " last " | growth per hour after minute 10 |"
    print "|---|---|---|---|---|---|"
    for (k = 1; k <= nkeys; ++k) {
        key = keys[k]
        growth = (last > 10 && (key, 10) in value) ? sprintf("%+.2f", (value[key, last] - value[key, 10]) * 60 / (last - 10)) : "-"
        print "| " ((key in names) ? names[key] : key) " | " at(key, 5) " | " at(key, 10) " | " at(key, 60) " | " at(key, last) " | " growth " |"
    }
}
