# Sorts the samples of one `perf script -F comm,pid,tid,time,event,ip,sym,dso` of the saver's start
# into its stages and prints one line per stage: "stage=<name> samples=<n> kernel=<n>", kernel
# counting the samples taken in the kernel. Only samples of the event given (-v event=cpu-clock or
# page-faults) up to the first whole frame count: the later of the first two glXSwapBuffers
# probes, when the saver's view and its close-up view have each shown a frame.
#
# A sample is a block of lines: a header ("comm pid/tid time: period event:"), then its call
# chain from the innermost frame out ("address symbol (object)"), then an empty line.

function stage(thread, main, chain) {
    if (thread ~ /^llvmpipe/)
        return "llvmpipe's rasterizer threads"
    if (thread ~ /^Thread \(pooled\)/)
        return chain ~ /QvMipLevels::/ ? "image threads: mipmap levels" : "image threads: decoding"
    if (!main)
        return "other threads (X events, D-Bus, jemalloc)"
    if (chain !~ / main;/)
        return "main: loading the program and its libraries"
    # The chain runs from the innermost frame out.
    if (chain ~ /QOpenGLContext::create;.*QGuiApplicationPrivate::init;/)
        return "main: the driver and Qt's share context"
    if (chain ~ /QApplicationPrivate::init;|QApplication::QApplication/)
        return "main: the rest of QApplication"
    if (chain ~ /QvTextureStore::|QvTextureUpload::|QvMipLevels::/)
        return "main: textures (storage, texels, upload)"
    if (chain ~ /QOpenGLContext::create/)
        return "main: the views' contexts"
    if (chain ~ /QtSolar1::drawPanels|QtSolar2::drawHeading|QvOverlayGL::/)
        return "main: first frames, panels"
    if (chain ~ /paintGL/)
        return "main: first frames, the scene"
    if (chain ~ /QOpenGLContext::swapBuffers/)
        return "main: first frames, swapping"
    if (chain ~ /initializeGL|recordSphere/)
        return "main: the views' OpenGL set-up"
    if (chain ~ /SaverScreens|QWindow::|QtSolar::QtSolar|QtSolar1::QtSolar1|QtSolar2::QtSolar2/)
        return "main: windows and views"
    return "main: the rest"
}

function finish(    name, main) {
    if (header == "" || done)
        return
    if (sampleEvent ~ /glXSwapBuffers/) {
        if (++swaps == 2)
            done = 1
    } else if (sampleEvent == event) {
        main = sampleTid == samplePid
        name = stage(sampleThread, main, chain)
        samples[name]++
        if (innermostInKernel)
            kernel[name]++
    }
    header = ""
}

/^$/ {
    finish()
    next
}

header == "" {
    header = $0
    # The thread's name may hold spaces: the fields are found from the pid/tid on.
    match($0, / [0-9]+\/[0-9]+ +[0-9.]+: +([0-9]+ )?[^ ]+:/)
    sampleThread = substr($0, 1, RSTART - 1)
    sub(/^ +/, "", sampleThread)
    split(substr($0, RSTART + 1), fields, " ")
    split(fields[1], ids, "/")
    samplePid = ids[1]
    sampleTid = ids[2]
    sampleEvent = fields[length(fields)]
    sub(/:$/, "", sampleEvent)
    chain = ""
    innermostInKernel = -1
    next
}

{
    if (innermostInKernel < 0)
        innermostInKernel = $0 ~ /\[kernel\.kallsyms\]/
    symbol = $0
    sub(/^ *[0-9a-f]+ /, "", symbol)
    sub(/ \([^()]*\)$/, "", symbol)
    sub(/\+0x[0-9a-f]+$/, "", symbol)
    # Only the start of a name tells a stage; the rest (a template's arguments, some hundreds of
    # characters in LLVM's names) would only slow the matching down.
    chain = chain " " substr(symbol, 1, 100) ";"
}

END {
    finish()
    if (swaps < 2)
        print "error: fewer than two glXSwapBuffers probes in the profile" > "/dev/stderr"
    for (name in samples)
        printf "stage=%s samples=%d kernel=%d\n", name, samples[name], kernel[name]
}
