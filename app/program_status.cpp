#include "app/program_status.h"

#include <charconv>

#include "base/regional.h"
#include "quota/amounts.h"

namespace qm {

namespace {

constexpr std::string_view kFirstLine = "quotamelder-status 1\n";

// One value per line: a line end inside one (a path may hold it) must not start another.
std::string Field(std::string_view key, std::string_view value) {
  std::string line(key);
  line.push_back('=');
  for (const char c : value) line.push_back(c == '\n' || c == '\r' ? '?' : c);
  line.push_back('\n');
  return line;
}

bool ToInt(std::string_view text, std::int32_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc{} && end == text.data() + text.size();
}

std::string Row(std::string_view label, std::string_view value) {
  std::string row = "  ";
  row.append(label);
  row.append(20 - label.size(), ' ');
  row.append(value);
  row.push_back('\n');
  return row;
}

}  // namespace

std::string EncodeStatus(const ProgramStatus& status) {
  return std::string(kFirstLine) + Field("listening", status.listening ? "1" : "0") +
         Field("port", std::to_string(status.port)) + Field("clientip", status.clientIP) +
         Field("balance", std::to_string(status.DruckQuota)) + Field("lastcall", status.lastCall) +
         Field("lastmethod", status.lastMethod) + Field("logfile", status.logFile) +
         Field("logtrouble", status.logTrouble);
}

std::optional<ProgramStatus> DecodeStatus(std::string_view reply) {
  if (reply.substr(0, kFirstLine.size()) != kFirstLine) return std::nullopt;
  reply.remove_prefix(kFirstLine.size());
  ProgramStatus status;
  while (!reply.empty()) {
    const std::size_t end = reply.find('\n');
    // Every line is whole: a reply cut short tells nothing for sure.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = reply.substr(0, end);
    reply.remove_prefix(end + 1);
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    bool fine = true;
    if (key == "listening") status.listening = value == "1";
    if (key == "port") fine = ToInt(value, status.port);
    if (key == "clientip") status.clientIP = value;
    if (key == "balance") fine = ToInt(value, status.DruckQuota);
    if (key == "lastcall") status.lastCall = value;
    if (key == "lastmethod") status.lastMethod = value;
    if (key == "logfile") status.logFile = value;
    if (key == "logtrouble") status.logTrouble = value;
    // Keys of a later version are passed over.
    if (!fine) return std::nullopt;
  }
  return status;
}

std::string StatusText(const ProgramStatus& status) {
  const std::string port = std::to_string(status.port);
  std::string text = status.listening ? "Quotamelder runs and listens on port " + port + ".\n"
                                      : "Quotamelder runs, but does not listen on port " + port +
                                            ": no call of the print server reaches it.\n";
  text += Row("Serves calls from:",
              status.clientIP == "*" ? "every address (set in the debug window)" : status.clientIP);
  text +=
      Row("Balance:", status.DruckQuota <= QuotaUnbekannt
                          ? "unknown"
                          : QuotaToText(status.DruckQuota, RegionalSettings::English()) + " credit units");
  text += Row("Last call:", status.lastCall.empty() ? "none since the start"
                                                    : status.lastCall + " (" + status.lastMethod + ")");
  text += Row("Log file:", status.logFile.empty() ? "none" : status.logFile);
  if (!status.logTrouble.empty()) text += Row("", "not written: " + status.logTrouble);
  return text;
}

int StatusExitCode(const ProgramStatus& status) {
  return status.listening ? kStatusListens : kStatusDoesNotListen;
}

std::string NotRunningText(const std::string& socket) {
  return "Quotamelder does not run in this session (nothing answers at " + socket + ").\n";
}

std::string NoAnswerText(const std::string& socket) {
  return "Quotamelder runs in this session, but gave no status at " + socket + " (an older version?).\n";
}

}  // namespace qm
