/* The floor of the load comparison: a plain blocking accept loop in C, one connection at a
 * time, that answers every request with the fixed "nop" reply. No event loop, no parsing
 * beyond finding the end of the body, no logging: what the kernel's share of a call costs.
 *
 *   bare_c_server [PORT]     (PORT 0 or none: any free port)
 *
 * Prints "listening PORT" once it accepts calls, then serves until killed.
 */
#define _GNU_SOURCE /* memmem */
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

static const char kReply[] =
    "HTTP/1.0 200 OK\r\nServer: Quotamelder 1.7\r\nDate: today\r\nContent-Type: text/xml\r\n"
    "Content-Length: 126\r\n\r\n"
    "<?xml version=\"1.0\"?> <methodResponse><params> <param> <value><boolean>1</boolean></value></param> "
    "</params> </methodResponse>";

/* The header's end and its Content-Length: the request is complete once that many body
 * bytes follow. 0 while the header is incomplete. */
static size_t RequestSize(const char* bytes, size_t size) {
  const char* end = memmem(bytes, size, "\r\n\r\n", 4);
  if (end == NULL) return 0;
  const char* length = memmem(bytes, (size_t)(end - bytes), "Content-Length: ", 16);
  const size_t body = length == NULL ? 0 : (size_t)strtoul(length + 16, NULL, 10);
  return (size_t)(end + 4 - bytes) + body;
}

static void Serve(int fd) {
  char request[65536];
  size_t got = 0;
  for (;;) {
    const ssize_t n = recv(fd, request + got, sizeof request - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    got += (size_t)n;
    const size_t complete = RequestSize(request, got);
    if (complete != 0 && got >= complete) break;
    if (got == sizeof request) return;
  }
  send(fd, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
}

int main(int argc, char* argv[]) {
  signal(SIGPIPE, SIG_IGN);
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  struct sockaddr_in address;
  memset(&address, 0, sizeof address);
  address.sin_family = AF_INET;
  address.sin_port = htons((unsigned short)(argc > 1 ? atoi(argv[1]) : 0));
  socklen_t length = sizeof address;
  if (bind(listener, (struct sockaddr*)&address, sizeof address) != 0 || listen(listener, SOMAXCONN) != 0 ||
      getsockname(listener, (struct sockaddr*)&address, &length) != 0) {
    perror("listen");
    return 1;
  }
  printf("listening %u\n", ntohs(address.sin_port));
  fflush(stdout);
  /* A peer that stops halfway must not stop the loop for long. */
  const struct timeval limit = {1, 0};
  for (;;) {
    const int fd = accept(listener, NULL, NULL);
    if (fd < 0) continue;
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    Serve(fd);
    close(fd);
  }
}
