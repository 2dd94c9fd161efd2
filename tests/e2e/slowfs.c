// slowfs MOUNTPOINT FILES DELAY-MS [GATE] -- a FUSE file system of the
// journeys' and the benchmark's own, as a slow network share serves it: a
// read-only folder of FILES ROM names ("game00000.gb", ...) with two
// subdirectories and a few names that are not ROMs, whose listing gives no
// file types (DT_UNKNOWN), and every request answered DELAY-MS late, many
// at once. With GATE, no request is answered while the file GATE does not
// exist: a server that went away, until the test lets it answer. The mount
// table names it "slowfs", or SLOWFS_SOURCE ("/dev/sdz1": a disk served by
// a FUSE daemon, as ntfs-3g serves one).
//
// It speaks the kernel's FUSE protocol on /dev/fuse itself and mounts with
// mount(2), so it needs root. Debian 12's libfuse 3.14 would have been
// simpler, but it does not pass on FUSE_PARALLEL_DIROPS: the kernel then
// looks up one name of a folder at a time, which no network file system
// does. Runs in the foreground until it is unmounted.
#include <errno.h>
#include <linux/fuse.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <fcntl.h>
#include <unistd.h>

static long files;
static long delayMs;
static const char* gate;
static int device = -1;

static const char* const directories[] = {"saves", "Homebrew"};
static const char* const extraFiles[] = {"notes.txt", "Zelda.GBC", "Tetris (World).zip", ".hidden.gb"};
enum { directoryCount = 2, extraCount = 4, firstDirectory = 2, firstExtra = 10, firstGame = 100 };
enum { threadCount = 64, bufferSize = 1 << 17 };

static void answerLate(void)
{
    while (gate && access(gate, F_OK) != 0) {
        const struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
    if (delayMs > 0) {
        const struct timespec pause = {delayMs / 1000, (delayMs % 1000) * 1000 * 1000};
        nanosleep(&pause, NULL);
    }
}

// The inode of a name in the root, 0 for none.
static uint64_t inodeOf(const char* name)
{
    for (int i = 0; i < directoryCount; ++i)
        if (strcmp(name, directories[i]) == 0)
            return firstDirectory + i;
    for (int i = 0; i < extraCount; ++i)
        if (strcmp(name, extraFiles[i]) == 0)
            return firstExtra + i;
    char* end = NULL;
    if (strncmp(name, "game", 4) != 0 || strlen(name) != 12 || strcmp(name + 9, ".gb") != 0)
        return 0;
    const long index = strtol(name + 4, &end, 10);
    return end == name + 9 && index >= 0 && index < files ? (uint64_t)(firstGame + index) : 0;
}

static int attributesOf(uint64_t inode, struct fuse_attr* attr)
{
    memset(attr, 0, sizeof *attr);
    attr->ino = inode;
    attr->mtime = attr->ctime = attr->atime = 1700000000;  // 2023: a year the launcher lists
    attr->blksize = 4096;
    if (inode == FUSE_ROOT_ID || (inode >= firstDirectory && inode < firstDirectory + directoryCount)) {
        attr->mode = S_IFDIR | 0755;
        attr->nlink = 2;
        return 1;
    }
    if ((inode >= firstExtra && inode < firstExtra + extraCount) ||
        (inode >= firstGame && inode < (uint64_t)(firstGame + files))) {
        attr->mode = S_IFREG | 0644;
        attr->nlink = 1;
        attr->size = 32768;
        return 1;
    }
    return 0;
}

static void reply(uint64_t unique, int error, const void* body, size_t size)
{
    struct fuse_out_header header = {(uint32_t)(sizeof header + (error ? 0 : size)), -error, unique};
    struct iovec parts[2] = {{&header, sizeof header}, {(void*)body, error ? 0 : size}};
    // A request the kernel has given up on (interrupted) is refused: nothing to do.
    (void)!writev(device, parts, 2);
}

// Entry OFFSET of a folder's listing: ".", "..", the subdirectories, the
// other names, the games. False past its end.
static int listed(uint64_t inode, uint64_t offset, const char** name, char* buffer, size_t size)
{
    if (offset == 0) { *name = "."; return 1; }
    if (offset == 1) { *name = ".."; return 1; }
    if (inode != FUSE_ROOT_ID)
        return 0;
    offset -= 2;
    if (offset < directoryCount) { *name = directories[offset]; return 1; }
    offset -= directoryCount;
    if (offset < extraCount) { *name = extraFiles[offset]; return 1; }
    offset -= extraCount;
    if ((long)offset >= files)
        return 0;
    snprintf(buffer, size, "game%05ld.gb", (long)offset);
    *name = buffer;
    return 1;
}

static void readFolder(const struct fuse_in_header* in, const struct fuse_read_in* read)
{
    static __thread char listing[bufferSize];
    const size_t room = read->size < sizeof listing ? read->size : sizeof listing;
    size_t used = 0;
    char nameBuffer[32];
    const char* name = NULL;
    for (uint64_t at = read->offset; listed(in->nodeid, at, &name, nameBuffer, sizeof nameBuffer); ++at) {
        const size_t length = strlen(name);
        const size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + length);
        if (used + size > room)
            break;
        struct fuse_dirent* entry = (struct fuse_dirent*)(listing + used);
        memset(entry, 0, size);
        entry->ino = 1;
        entry->off = at + 1;
        entry->namelen = (uint32_t)length;
        entry->type = 0;  // DT_UNKNOWN: the listing gives no types
        memcpy(entry->name, name, length);
        used += size;
    }
    reply(in->unique, 0, listing, used);
}

static void answer(const struct fuse_in_header* in, const char* body)
{
    switch (in->opcode) {
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT: return;  // no answer
    case FUSE_LOOKUP: {
        answerLate();
        struct fuse_entry_out entry;
        memset(&entry, 0, sizeof entry);
        const uint64_t inode = in->nodeid == FUSE_ROOT_ID ? inodeOf(body) : 0;
        if (inode == 0 || !attributesOf(inode, &entry.attr))
            return reply(in->unique, ENOENT, NULL, 0);
        // What a slow share is like: the kernel keeps no answer long.
        entry.nodeid = inode;
        entry.entry_valid = entry.attr_valid = 1;
        return reply(in->unique, 0, &entry, sizeof entry);
    }
    case FUSE_GETATTR: {
        answerLate();
        struct fuse_attr_out out;
        memset(&out, 0, sizeof out);
        if (!attributesOf(in->nodeid, &out.attr))
            return reply(in->unique, ENOENT, NULL, 0);
        out.attr_valid = 1;
        return reply(in->unique, 0, &out, sizeof out);
    }
    case FUSE_OPENDIR: {
        answerLate();
        struct fuse_attr attr;
        if (!attributesOf(in->nodeid, &attr) || !S_ISDIR(attr.mode))
            return reply(in->unique, ENOTDIR, NULL, 0);
        struct fuse_open_out out;
        memset(&out, 0, sizeof out);
        return reply(in->unique, 0, &out, sizeof out);
    }
    case FUSE_READDIR: answerLate(); return readFolder(in, (const struct fuse_read_in*)body);
    case FUSE_RELEASEDIR: return reply(in->unique, 0, NULL, 0);
    case FUSE_STATFS: {
        answerLate();
        struct fuse_statfs_out out;
        memset(&out, 0, sizeof out);
        out.st.namelen = 255;
        out.st.bsize = 4096;
        return reply(in->unique, 0, &out, sizeof out);
    }
    case FUSE_DESTROY: reply(in->unique, 0, NULL, 0); exit(0);
    default:
        // ACCESS among them: a server that went away answers no question.
        answerLate();
        return reply(in->unique, ENOSYS, NULL, 0);
    }
}

static void* serve(void* unused)
{
    (void)unused;
    char* buffer = malloc(bufferSize + 4096);
    for (;;) {
        const ssize_t got = read(device, buffer, bufferSize + 4096);
        if (got < 0) {
            if (errno == EINTR || errno == ENOENT || errno == EAGAIN)
                continue;
            exit(0);  // ENODEV: unmounted
        }
        if ((size_t)got < sizeof(struct fuse_in_header))
            continue;
        const struct fuse_in_header* in = (const struct fuse_in_header*)buffer;
        answer(in, buffer + sizeof *in);
    }
    return NULL;
}

int main(int argc, char* argv[])
{
    if (argc < 4 || argc > 5) {
        fprintf(stderr, "usage: slowfs MOUNTPOINT FILES DELAY-MS [GATE]\n");
        return 2;
    }
    files = strtol(argv[2], NULL, 10);
    delayMs = strtol(argv[3], NULL, 10);
    gate = argc == 5 ? argv[4] : NULL;
    device = open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (device < 0) {
        perror("slowfs: /dev/fuse");
        return 1;
    }
    char options[128];
    snprintf(options, sizeof options, "fd=%d,rootmode=40000,user_id=0,group_id=0,allow_other", device);
    const char* source = getenv("SLOWFS_SOURCE");
    if (!source || !*source)
        source = "slowfs";
    if (mount(source, argv[1], "fuse.slowfs", MS_NOSUID | MS_NODEV | MS_RDONLY, options) != 0) {
        perror("slowfs: mount");
        return 1;
    }
    // The first request is INIT, answered before any other.
    char* buffer = malloc(bufferSize + 4096);
    const ssize_t got = read(device, buffer, bufferSize + 4096);
    const struct fuse_in_header* in = (const struct fuse_in_header*)buffer;
    if (got < (ssize_t)sizeof *in || in->opcode != FUSE_INIT) {
        fprintf(stderr, "slowfs: no INIT from the kernel\n");
        return 1;
    }
    struct fuse_init_out init;
    memset(&init, 0, sizeof init);
    init.major = FUSE_KERNEL_VERSION;
    init.minor = 31;
    init.max_readahead = 1 << 17;
    // Lookups in one folder run at once, as a network file system's do.
    init.flags = FUSE_PARALLEL_DIROPS | FUSE_ASYNC_READ | FUSE_BIG_WRITES;
    init.max_background = 64;
    init.congestion_threshold = 48;
    init.max_write = 1 << 17;
    init.time_gran = 1;
    reply(in->unique, 0, &init, sizeof init);
    free(buffer);
    pthread_t threads[threadCount];
    for (int i = 0; i < threadCount; ++i)
        pthread_create(&threads[i], NULL, serve, NULL);
    serve(NULL);
    return 0;
}
