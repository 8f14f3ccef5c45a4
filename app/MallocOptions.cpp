// jemalloc's options for the saver, read once at the first allocation (MALLOC_CONF in the
// environment still overrides them).
//
// - A background thread gives pages back on time: jemalloc otherwise returns an arena's unused
//   pages only when that arena is used again, and the threads that read the images at start-up
//   are never used again, which kept 30 MB of freed images for half a minute.
// - Blocks of 1 MB and more (images, mipmap levels, texture storage) come from an arena that
//   returns their pages as soon as they are freed: they are made once, at start-up.
// - Other pages stay for a second after they are freed. Every frame llvmpipe takes and gives back
//   some 250 blocks of 80 KB for its bins, 20 MB at 1920x1080: returned at once, they would be
//   faulted in again 25 times a second, some 29,000 page faults a second.
// - One arena: the few threads that allocate do so at different times.
extern "C" {
extern const char *malloc_conf;
const char *malloc_conf = "background_thread:true,narenas:1,oversize_threshold:1048576,"
                          "dirty_decay_ms:1000,muzzy_decay_ms:0";
}
