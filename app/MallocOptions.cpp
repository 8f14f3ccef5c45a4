// jemalloc's options for the saver, read once at the first allocation (MALLOC_CONF in the
// environment still overrides them).
//
// - A background thread gives pages back on time: jemalloc otherwise returns an arena's unused
//   pages only when that arena is used again, and the threads that read the images at start-up
//   are never used again, which kept 30 MB of freed images for half a minute.
// - Blocks of 4 MB and more (the sky's image, its largest mipmap level and its texture storage)
//   come from an arena that returns their pages as soon as they are freed: they are made once, at
//   start-up. The bodies' images (2 MB each) and their textures' storage stay below that, with the
//   other blocks, so that the memory an image gives back once its texture is made (see
//   QvTextureStore::prefetch) is taken up again by the next one read rather than faulted in afresh.
// - Other pages stay for a second after they are freed. Every frame llvmpipe takes and gives back
//   some 250 blocks of jemalloc's 80 KB class for its bins, 20 MB at 1920x1080 (200 to 320 a
//   frame, counted with jemalloc's statistics): returned at once, their pages would be faulted in
//   again every frame, some 3,600 page faults a frame (MALLOC_CONF=dirty_decay_ms:0) against 160
//   with these options.
// - One arena: the few threads that allocate do so at different times.
extern "C" {
extern const char *malloc_conf;
const char *malloc_conf = "background_thread:true,narenas:1,oversize_threshold:4194304,"
                          "dirty_decay_ms:1000,muzzy_decay_ms:0";
}
