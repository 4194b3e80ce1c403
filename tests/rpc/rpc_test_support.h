#pragma once

#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/regional.h"
#include "rpc/request_bytes.h"
#include "rpc/rpc_call.h"

namespace qm::test {

// A log whose window target collects every line in order (log lines and debug lines alike).
struct LogCapture {
  explicit LogCapture(bool debug = true, std::string logFile = {}) {
    log.Configure(debug, std::move(logFile));
    log.BindWindow([this](std::string_view line) { lines.emplace_back(line); });
  }
  RegionalSettings regional = RegionalSettings::German();
  Log log{regional,
          [] {
            std::tm t{};
            t.tm_year = 112;
            t.tm_mon = 6;
            t.tm_mday = 30;
            t.tm_hour = 14;
            return t;
          },
          // Whole lines, however long: the tests compare them exactly.
          LogLimits{std::string_view::npos, std::string_view::npos}};
  std::vector<std::string> lines;
};

// Plays the connection for a call record: keeps the bytes, frames them at every block and
// hands the record what the framing has found.
struct Receiver {
  explicit Receiver(TRPCCall& record, bool tolerant = false) : call(record), bytes(tolerant) {}
  bool Receive(std::string_view block) {
    bytes.Add(block);
    return call.ReceiveMessage(bytes.Bytes(), bytes.Frame());
  }
  TRPCCall& call;
  RequestBytes bytes;
};

// A request that comes in one block, on a connection of its own.
inline bool ReceiveWhole(TRPCCall& call, std::string_view request, bool tolerant = false) {
  return Receiver(call, tolerant).Receive(request);
}

inline std::string MethodCall(std::string_view method, std::string_view params) {
  return "<?xml version='1.0'?>\n<methodCall>\n<methodName>" + std::string(method) +
         "</methodName>\n<params>\n" + std::string(params) + "</params>\n</methodCall>\n";
}

inline std::string Param(std::string_view value) {
  return "<param>\n<value>" + std::string(value) + "</value>\n</param>\n";
}

// A request with the given header fields (each line ending in CR LF) after the request line.
inline std::string Frame(std::string_view fields, std::string_view body,
                         std::string_view requestLine = "POST /RPC2 HTTP/1.0") {
  return std::string(requestLine) +
         "\r\nHost: 127.0.0.1:7654\r\nUser-Agent: xmlrpclib.py/1.0.1 (by www.pythonware.com)\r\n" +
         std::string(fields) + "\r\n" + std::string(body);
}

// The print server's own form: Content-Type and Content-Length as the last two header lines.
inline std::string Request(std::string_view body) {
  return Frame("Content-Type: text/xml\r\nContent-Length: " + std::to_string(body.size()) + "\r\n", body);
}

inline std::string HeaderOf(std::string_view request) {
  return std::string(request.substr(0, request.find("\r\n\r\n") + 4));
}

// Position counted from 1, 0 when absent.
inline std::size_t Position(std::string_view text, std::string_view needle) {
  const std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

inline std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(QM_TEST_DATA) + "/requests/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qm::test
