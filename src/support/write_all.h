#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace brontal {

// Writes every byte, through short writes and interrupted calls; false on an error.
inline bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace brontal
