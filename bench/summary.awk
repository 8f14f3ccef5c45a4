# Turns the lines of bench/run.sh (key=value words, one run a line) into Markdown tables of
# medians with min-max, and the ratios Tellorin/glplanet of the medians. A run cut into slices
# has a line for each slice (slice=k) before its own: the k-th featured body of the cycle.
# With -v only=daemon, just the table of the runs under the XScreenSaver daemon; with -v
# only=screens, just that of the runs on one, two and three screens.

function value(key,    i, pair) {
    for (i = 1; i <= NF; ++i) {
        split($i, pair, "=")
        if (pair[1] == key)
            return pair[2]
    }
    return ""
}

# Sorts the values kept for (group, metric) and leaves them in sorted[1..n]; returns n.
function collect(group, metric,    n, i, j, x) {
    n = count[group]
    for (i = 1; i <= n; ++i)
        sorted[i] = values[group, metric, i]
    for (i = 2; i <= n; ++i) {
        x = sorted[i]
        for (j = i - 1; j >= 1 && sorted[j] > x; --j)
            sorted[j + 1] = sorted[j]
        sorted[j + 1] = x
    }
    return n
}

function median(group, metric,    n) {
    n = collect(group, metric)
    if (n == 0)
        return ""
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}

# "median (min-max)" in the given printf format; a dash when nothing was measured.
function cell(group, metric, format,    n, middle) {
    middle = median(group, metric)
    n = collect(group, metric)
    if (n == 0)
        return "-"
    if (n == 1)
        return sprintf(format, middle)
    return sprintf(format " (" format "-" format ")", middle, sorted[1], sorted[n])
}

function ratio(setup, metric,    ours, theirs) {
    ours = median(setup SUBSEP "Tellorin", metric)
    theirs = median(setup SUBSEP "glplanet", metric)
    if (ours == "" || theirs == "" || theirs == 0)
        return "-"
    return sprintf("%.2f", ours / theirs)
}

function failures(group) {
    return failed[group] ? sprintf(", %d failed", failed[group]) : ""
}

# Under the daemon: the time to the scene, and to the hack's end where that was measured.
value("setup") == "daemon" {
    group = "daemon" SUBSEP value("program")
    if (value("first_ms") == "") {
        ++failed[group]
        next
    }
    values[group, "first_ms", ++count[group]] = value("first_ms")
    if (value("gone_ms") != "") {
        group = "daemon-gone" SUBSEP value("program")
        values[group, "gone_ms", ++count[group]] = value("gone_ms")
    }
    next
}

# Set-up, then slice k, for the bodies' table.
value("slice") != "" {
    group = value("setup") SUBSEP "slice" value("slice")
    n = ++count[group]
    values[group, "fps", n] = value("fps")
    values[group, "cpu_ms_per_frame", n] = value("cpu_ms_per_frame")
    next
}

{
    group = value("setup") SUBSEP value("program")
    if (value("fps") == "") {
        ++failed[group]
        next
    }
    n = ++count[group]
    split("fps cpu_per_s cpu_ms_per_frame rss_mb peak_mb first_ms second_ms uncover_ms first_cpu_ms first_faults window_fps",
          metrics, " ")
    for (m in metrics)
        values[group, metrics[m], n] = value(metrics[m])
}

END {
    if (only == "") {
        comparisonTables()
        print ""
    }
    if (only == "" || only == "screens") {
        screensTable()
        print ""
    }
    if (only == "" || only == "daemon")
        daemonTable()
}

# One, two and three screens, each screen's window counted: the slowest window's frames a second
# and every window's, the start, and what each screen after the first adds to the memory.
function screensTable(    n, group, one, rss) {
    print "| Tellorin /s on screens of 1920x1080 | frames/s, slowest window | frames/s of each window | first frame ms | CPU ms to it | CPU s per s | RSS MB | peak RSS MB | RSS MB per extra screen |"
    print "|---|---|---|---|---|---|---|---|---|"
    one = median("screens-1" SUBSEP "Tellorin", "rss_mb")
    for (n = 1; n <= 3; ++n) {
        group = "screens-" n SUBSEP "Tellorin"
        rss = median(group, "rss_mb")
        printf "| %d%s | %s | %s | %s | %s | %s | %s | %s | %s |\n", n, failures(group),
               cell(group, "fps", "%.1f"), windowRates(group), cell(group, "first_ms", "%.0f"),
               cell(group, "first_cpu_ms", "%.0f"), cell(group, "cpu_per_s", "%.2f"),
               cell(group, "rss_mb", "%.0f"), cell(group, "peak_mb", "%.0f"),
               (n > 1 && one != "" && rss != "" ? sprintf("%.0f", (rss - one) / (n - 1)) : "-")
    }
}

# Each window's median frames a second over the rounds, from the leftmost screen's.
function windowRates(group,    n, i, w, windows, text, rates, each) {
    n = count[group]
    windows = 0
    for (i = 1; i <= n; ++i) {
        w = split(values[group, "window_fps", i], rates, ",")
        windows = w > windows ? w : windows
        for (each = 1; each <= w; ++each)
            values[group, "window" each, i] = rates[each]
    }
    text = ""
    for (each = 1; each <= windows; ++each)
        text = text (each > 1 ? ", " : "") sprintf("%.1f", median(group, "window" each))
    return text == "" ? "-" : text
}

function daemonTable(    p, group) {
    print "| under the XScreenSaver daemon, 1280x720, beside two busy loops | -activate to the scene on screen ms | -deactivate to the hack's end ms |"
    print "|---|---|---|"
    split("Tellorin glplanet", programs, " ")
    for (p = 1; p <= 2; ++p) {
        group = "daemon" SUBSEP programs[p]
        printf "| %s%s | %s | %s |\n",
               programs[p] == "Tellorin" ? "Tellorin --root" : "glplanet -root --mode globe", failures(group),
               cell(group, "first_ms", "%.0f"), cell("daemon-gone" SUBSEP programs[p], "gone_ms", "%.0f")
    }
    printf "| Tellorin/glplanet | %s | %s |\n", ratio("daemon", "first_ms"), ratio("daemon-gone", "gone_ms")
}

function comparisonTables() {
    print "| set-up | program | frames/s | CPU s per s | CPU ms/frame | RSS MB | peak RSS MB | first frame ms |"
    print "|---|---|---|---|---|---|---|---|"
    split("1920x1080 640x480", setups, " ")
    for (s = 1; s <= 2; ++s) {
        setup = setups[s]
        split("Tellorin glplanet", programs, " ")
        for (p = 1; p <= 2; ++p) {
            group = setup SUBSEP programs[p]
            printf "| %s | %s%s | %s | %s | %s | %s | %s | %s |\n", setup,
                   programs[p] == "Tellorin" ? "Tellorin /s" : "glplanet -root", failures(group),
                   cell(group, "fps", "%.1f"), cell(group, "cpu_per_s", "%.2f"),
                   cell(group, "cpu_ms_per_frame", "%.0f"), cell(group, "rss_mb", "%.0f"),
                   cell(group, "peak_mb", "%.0f"), cell(group, "first_ms", "%.0f")
        }
        printf "| %s | Tellorin/glplanet | %s | %s | %s | %s | %s | %s |\n", setup,
               ratio(setup, "fps"), ratio(setup, "cpu_per_s"), ratio(setup, "cpu_ms_per_frame"),
               ratio(setup, "rss_mb"), ratio(setup, "peak_mb"), ratio(setup, "first_ms")
    }

    # What the first frame cost each program: where a page fault is dear, the faults explain much of
    # the time.
    print ""
    print "| set-up | program | first frame ms | CPU ms to it | page faults to it |"
    print "|---|---|---|---|---|"
    for (s = 1; s <= 2; ++s) {
        setup = setups[s]
        for (p = 1; p <= 2; ++p) {
            group = setup SUBSEP programs[p]
            printf "| %s | %s%s | %s | %s | %s |\n", setup,
                   programs[p] == "Tellorin" ? "Tellorin /s" : "glplanet -root", failures(group),
                   cell(group, "first_ms", "%.0f"), cell(group, "first_cpu_ms", "%.0f"),
                   cell(group, "first_faults", "%.0f")
        }
        printf "| %s | Tellorin/glplanet | %s | %s | %s |\n", setup, ratio(setup, "first_ms"),
               ratio(setup, "first_cpu_ms"), ratio(setup, "first_faults")
    }

    # In turn from the Earth: the slices start with the body after it.
    split("Mars Jupiter Saturn Uranus Neptune Pluto Mercury Venus Earth", bodies, " ")
    print ""
    print "| featured body | 1920x1080 CPU ms/frame | against glplanet's | frames/s | 640x480 CPU ms/frame | against glplanet's | frames/s |"
    print "|---|---|---|---|---|---|---|"
    for (b = 1; b <= 9; ++b) {
        printf "| %s", bodies[b]
        for (s = 1; s <= 2; ++s) {
            group = setups[s] SUBSEP "slice" b
            ours = median(group, "cpu_ms_per_frame")
            theirs = median(setups[s] SUBSEP "glplanet", "cpu_ms_per_frame")
            printf " | %s | %s | %s", cell(group, "cpu_ms_per_frame", "%.0f"),
                   ours != "" && theirs != "" && theirs != 0 ? sprintf("%.2f", ours / theirs) : "-",
                   cell(group, "fps", "%.1f")
        }
        print " |"
    }

    print ""
    print "| Tellorin | first frame ms | first frame that moves ms | frames/s | CPU s per s | RSS MB | peak RSS MB |"
    print "|---|---|---|---|---|---|---|"
    dialog = "dialog" SUBSEP "Tellorin"
    printf "| settings dialog, 1920x1080%s | %s | %s | %s | %s | %s | %s |\n", failures(dialog),
           cell(dialog, "first_ms", "%.0f"), cell(dialog, "second_ms", "%.0f"), cell(dialog, "fps", "%.1f"),
           cell(dialog, "cpu_per_s", "%.2f"), cell(dialog, "rss_mb", "%.0f"), cell(dialog, "peak_mb", "%.0f")
    covered = "covered" SUBSEP "Tellorin"
    print ""
    print "| Tellorin | frames/s | CPU s per s | RSS MB | uncovered to next frame ms |"
    print "|---|---|---|---|---|"
    printf "| /s covered by another window, 1920x1080%s | %s | %s | %s | %s |\n", failures(covered),
           cell(covered, "fps", "%.1f"), cell(covered, "cpu_per_s", "%.3f"),
           cell(covered, "rss_mb", "%.0f"), cell(covered, "uncover_ms", "%.0f")
}
