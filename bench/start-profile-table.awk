# Turns the lines of bench/start-profile.sh ("round=R event=E weight=W stage=NAME samples=N
# kernel=K", the name holding spaces) into a Markdown table: for each stage the median over the
# runs of its CPU time, of that the time in the kernel, and its page faults, each sample standing
# for its weight (ms or faults). A stage missing from a run counts 0 in it.

function field(key,    pattern) {
    pattern = key "=[^ ]+"
    if (!match($0, pattern))
        return ""
    return substr($0, RSTART + length(key) + 1, RLENGTH - length(key) - 1)
}

function median(name, kind,    n, i, j, x, sorted) {
    n = 0
    for (i = 1; i <= runs; ++i)
        sorted[++n] = values[name, kind, i] + 0
    for (i = 2; i <= n; ++i) {
        x = sorted[i]
        for (j = i - 1; j >= 1 && sorted[j] > x; --j)
            sorted[j + 1] = sorted[j]
        sorted[j + 1] = x
    }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}

{
    round = field("round")
    event = field("event")
    weight = field("weight")
    match($0, /stage=.* samples=/)
    name = substr($0, RSTART + 6, RLENGTH - 6 - 9)
    stages[name] = 1
    if (round > runs)
        runs = round
    if (event == "cpu-clock") {
        values[name, "cpu", round] += field("samples") * weight
        values[name, "kernel", round] += field("kernel") * weight
        values["all", "cpu", round] += field("samples") * weight
        values["all", "kernel", round] += field("kernel") * weight
    } else {
        values[name, "faults", round] += field("samples") * weight
        values["all", "faults", round] += field("samples") * weight
    }
}

END {
    print "| stage | CPU ms | of which in the kernel | page faults |"
    print "|---|---|---|---|"
    count = 0
    for (name in stages)
        order[++count] = name
    # By CPU time, largest first.
    for (i = 2; i <= count; ++i) {
        x = order[i]
        for (j = i - 1; j >= 1 && median(order[j], "cpu") < median(x, "cpu"); --j)
            order[j + 1] = order[j]
        order[j + 1] = x
    }
    for (i = 1; i <= count; ++i)
        printf "| %s | %.0f | %.0f | %.0f |\n", order[i], median(order[i], "cpu"), median(order[i], "kernel"),
               median(order[i], "faults")
    printf "| all | %.0f | %.0f | %.0f |\n", median("all", "cpu"), median("all", "kernel"), median("all", "faults")
}
