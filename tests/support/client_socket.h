#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm::test {

// The print server's end of one TCP connection, blocking: the few calls the test client
// makes, one source file per platform.
class ClientSocket {
 public:
  enum class Wait { Readable, TimedOut, Failed };

  ClientSocket();
  ~ClientSocket();
  ClientSocket(const ClientSocket&) = delete;
  ClientSocket& operator=(const ClientSocket&) = delete;

  // source: the local IPv4 address to call from, or empty for any.
  bool Connect(const std::string& host, std::uint16_t port, const std::string& source);
  // The whole of bytes; false once the peer has gone.
  bool SendAll(std::string_view bytes);
  void ShutdownWrite();
  Wait WaitReadable(std::chrono::milliseconds limit);
  // Bytes read, 0 at the end of the stream, -1 on an error.
  long long Receive(char* buffer, std::size_t capacity);
  // Ends the connection with a reset instead of a close, once closed.
  void ResetOnClose();

 private:
  std::intptr_t fd_;
};

}  // namespace qm::test
