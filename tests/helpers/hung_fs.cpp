// SPDX-License-Identifier: MIT
// A file system that stops answering: a FUSE server, spoken to over /dev/fuse without
// libfuse, that shows the regular files of a backing folder and leaves every read of them
// (or every open) unanswered, as a network file system whose server is gone, or a hung FUSE
// mount, does: the process that reads waits in the kernel, and not even SIGKILL ends it
// until the server answers or goes.
//
//   tarvik_hung_fs [--answering] [--hang=read|open] MOUNTPOINT BACKING
//
// It hangs from the start, or with --answering once it gets SIGUSR1; SIGUSR2 has it answer
// again, the requests it held first. It prints "ready" once mounted; on SIGTERM or SIGINT it
// detaches the mount and ends, and closing the device aborts the connection, which frees
// every process still waiting on it. Needs root (mount(2)) and /dev/fuse.
#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* g_mountpoint = nullptr;
volatile sig_atomic_t g_hang = 1;

void OnTerminate(int) {
  umount2(g_mountpoint, MNT_DETACH);
  _exit(0);
}
void OnHang(int) { g_hang = 1; }
void OnAnswer(int) { g_hang = 0; }

std::string g_backing;
std::vector<std::string> g_names;  // node i + 2 is the file g_names[i]; node 1 is the folder

std::string PathOf(std::uint64_t node) { return g_backing + "/" + g_names[node - 2]; }

bool KnownFile(std::uint64_t node) { return node >= 2 && node - 2 < g_names.size(); }

// The attributes of a node, from its backing file; false when it is gone or no regular file.
bool AttrOf(std::uint64_t node, fuse_attr* attr) {
  *attr = {};
  attr->ino = node;
  attr->blksize = 4096;
  if (node == FUSE_ROOT_ID) {
    attr->mode = S_IFDIR | 0755;
    attr->nlink = 2;
    attr->uid = getuid();
    attr->gid = getgid();
    return true;
  }
  struct stat st = {};
  if (!KnownFile(node) || lstat(PathOf(node).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  attr->mode = st.st_mode;
  attr->nlink = 1;
  attr->size = static_cast<std::uint64_t>(st.st_size);
  attr->blocks = static_cast<std::uint64_t>(st.st_blocks);
  attr->uid = st.st_uid;
  attr->gid = st.st_gid;
  attr->mtime = static_cast<std::uint64_t>(st.st_mtime);
  return true;
}

void Reply(int fd, std::uint64_t unique, int error, const void* body = nullptr, std::size_t size = 0) {
  std::vector<char> out(sizeof(fuse_out_header) + size);
  fuse_out_header header = {};
  header.len = static_cast<std::uint32_t>(out.size());
  header.error = error;
  header.unique = unique;
  std::memcpy(out.data(), &header, sizeof header);
  if (size > 0) std::memcpy(out.data() + sizeof header, body, size);
  // A request that the kernel gave up on (its caller ended) refuses the answer: no matter.
  [[maybe_unused]] const auto n = write(fd, out.data(), out.size());
}

template <typename T>
void ReplyWith(int fd, std::uint64_t unique, const T& body) {
  Reply(fd, unique, 0, &body, sizeof body);
}

// The folder's regular files from `offset` on, as fuse_dirent records.
std::vector<char> Listing(std::uint64_t offset, std::size_t room) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(g_backing.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_type == DT_REG) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  std::vector<char> out;
  for (std::uint64_t i = offset; i < names.size(); ++i) {
    const std::size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + names[i].size());
    if (out.size() + size > room) break;
    fuse_dirent dirent = {};
    dirent.ino = i + 100;
    dirent.off = i + 1;
    dirent.namelen = static_cast<std::uint32_t>(names[i].size());
    dirent.type = DT_REG;
    const std::size_t at = out.size();
    out.resize(at + size, 0);
    std::memcpy(out.data() + at, &dirent, FUSE_NAME_OFFSET);
    std::memcpy(out.data() + at + FUSE_NAME_OFFSET, names[i].data(), names[i].size());
  }
  return out;
}

// One request: its header and body.
struct Request {
  fuse_in_header in;
  std::vector<char> body;
};

void Answer(int fd, const Request& request, const std::string& hang, std::vector<Request>* held) {
  const fuse_in_header& in = request.in;
  const char* body = request.body.data();
  switch (in.opcode) {
    case FUSE_INIT: {
      fuse_init_in init;
      std::memcpy(&init, body, sizeof init);
      fuse_init_out out = {};
      out.major = FUSE_KERNEL_VERSION;
      out.minor = std::min<std::uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
      out.max_readahead = init.max_readahead;
      out.max_write = 4096;
      out.max_background = 16;
      out.congestion_threshold = 12;
      out.time_gran = 1;
      ReplyWith(fd, in.unique, out);
      return;
    }
    case FUSE_LOOKUP: {
      const std::string name(body);
      auto at = std::find(g_names.begin(), g_names.end(), name);
      if (at == g_names.end()) {
        g_names.push_back(name);
        at = g_names.end() - 1;
      }
      fuse_entry_out out = {};
      out.nodeid = static_cast<std::uint64_t>(at - g_names.begin()) + 2;
      out.generation = 1;
      // Nothing is kept: every look at a file asks the backing folder afresh.
      if (in.nodeid != FUSE_ROOT_ID || !AttrOf(out.nodeid, &out.attr)) {
        Reply(fd, in.unique, -ENOENT);
        return;
      }
      ReplyWith(fd, in.unique, out);
      return;
    }
    case FUSE_GETATTR: {
      fuse_attr_out out = {};
      if (!AttrOf(in.nodeid, &out.attr)) {
        Reply(fd, in.unique, -ENOENT);
        return;
      }
      ReplyWith(fd, in.unique, out);
      return;
    }
    case FUSE_OPEN:
      if (g_hang && hang == "open") {
        held->push_back(request);
        return;
      }
      [[fallthrough]];
    case FUSE_OPENDIR: {
      fuse_open_out out = {};
      out.fh = 1;
      // Every read comes here: nothing is served from the page cache.
      if (in.opcode == FUSE_OPEN) out.open_flags = FOPEN_DIRECT_IO;
      ReplyWith(fd, in.unique, out);
      return;
    }
    case FUSE_READ: {
      if (g_hang) {
        held->push_back(request);
        return;
      }
      fuse_read_in read_in;
      std::memcpy(&read_in, body, sizeof read_in);
      std::vector<char> data(read_in.size);
      const int file = KnownFile(in.nodeid) ? open(PathOf(in.nodeid).c_str(), O_RDONLY | O_CLOEXEC) : -1;
      const ssize_t n =
          file >= 0 ? pread(file, data.data(), data.size(), static_cast<off_t>(read_in.offset)) : -1;
      if (file >= 0) close(file);
      if (n < 0)
        Reply(fd, in.unique, -EIO);
      else
        Reply(fd, in.unique, 0, data.data(), static_cast<std::size_t>(n));
      return;
    }
    case FUSE_READDIR: {
      fuse_read_in read_in;
      std::memcpy(&read_in, body, sizeof read_in);
      const std::vector<char> listing = Listing(read_in.offset, read_in.size);
      Reply(fd, in.unique, 0, listing.data(), listing.size());
      return;
    }
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
    case FUSE_FLUSH:
    case FUSE_ACCESS:
      Reply(fd, in.unique, 0);
      return;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
      return;  // these take no answer; an interrupted request stays held
    default:
      Reply(fd, in.unique, -ENOSYS);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string hang = "read";
  int arg = 1;
  for (; arg < argc && std::strncmp(argv[arg], "--", 2) == 0; ++arg) {
    if (std::strcmp(argv[arg], "--answering") == 0)
      g_hang = 0;
    else if (std::strncmp(argv[arg], "--hang=", 7) == 0)
      hang = argv[arg] + 7;
  }
  if (argc - arg != 2 || (hang != "read" && hang != "open")) {
    std::fprintf(stderr, "usage: tarvik_hung_fs [--answering] [--hang=read|open] MOUNTPOINT BACKING\n");
    return 2;
  }
  g_mountpoint = argv[arg];
  g_backing = argv[arg + 1];
  const int fd = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    std::perror("tarvik_hung_fs: /dev/fuse");
    return 1;
  }
  const std::string options = "fd=" + std::to_string(fd) +
                              ",rootmode=40755,user_id=" + std::to_string(getuid()) +
                              ",group_id=" + std::to_string(getgid()) + ",allow_other";
  if (mount("tarvik_hung_fs", g_mountpoint, "fuse.tarvik_hung_fs", MS_NOSUID | MS_NODEV, options.c_str()) !=
      0) {
    std::perror("tarvik_hung_fs: mount");
    return 1;
  }
  struct sigaction sa = {};
  sa.sa_handler = OnTerminate;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // Without SA_RESTART: the wait for the next request ends, and the held ones are answered.
  sa.sa_handler = OnHang;
  sigaction(SIGUSR1, &sa, nullptr);
  sa.sa_handler = OnAnswer;
  sigaction(SIGUSR2, &sa, nullptr);
  std::printf("ready\n");
  std::fflush(stdout);

  std::vector<Request> held;
  std::vector<char> buffer(FUSE_MIN_READ_BUFFER + 65536);
  for (;;) {
    if (!g_hang && !held.empty()) {
      std::vector<Request> now;
      now.swap(held);
      for (const Request& request : now) Answer(fd, request, hang, &held);
    }
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n < 0 && (errno == EINTR || errno == ENOENT)) continue;   // ENOENT: a request taken back
    if (n < static_cast<ssize_t>(sizeof(fuse_in_header))) break;  // ENODEV: unmounted
    Request request;
    std::memcpy(&request.in, buffer.data(), sizeof request.in);
    request.body.assign(buffer.data() + sizeof request.in, buffer.data() + n);
    request.body.push_back('\0');
    if (request.in.opcode == FUSE_DESTROY) {
      Reply(fd, request.in.unique, 0);
      break;
    }
    Answer(fd, request, hang, &held);
  }
  return 0;
}
