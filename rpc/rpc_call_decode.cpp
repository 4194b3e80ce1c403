// Decoding of the XML-RPC body by fixed byte sequences: no general XML parser, on purpose,
// since the print server writes one narrow form.
#include "rpc/rpc_call.h"
#include "rpc/rpc_call_text.h"
#include "rpc/xml_help.h"

namespace qm {

namespace {

constexpr std::string_view kBase64Open = "<value><base64>";
constexpr std::string_view kBase64Close = "</base64></value>";

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + ('a' - 'A'));
  }
  return out;
}

// The first Base64 value after the struct member of that name; empty when the member or its
// value is missing (never the value of another member).
std::string MemberValue(std::string_view members, std::string_view name) {
  std::string key = "<name>";
  key.append(name);
  key.append("</name>");
  const std::size_t at = members.find(key);
  if (at == std::string_view::npos) return {};
  const std::string_view rest = members.substr(at);
  const std::size_t b = rest.find(kBase64Open);
  const std::size_t c = rest.find(kBase64Close);
  if (b == std::string_view::npos || c == std::string_view::npos || c < b + kBase64Open.size()) return {};
  return Base64ToStr(rest.substr(b + kBase64Open.size(), c - b - kBase64Open.size()));
}

}  // namespace

bool TRPCCall::ContentTypeAccepted() const {
  if (!tolerant_) return ContentType == "text/xml";
  const std::string_view type(ContentType);
  return EqualsLowered(Trim(type.substr(0, type.find(';'))), "text/xml");
}

bool TRPCCall::xmldecode() {
  ClearDecoded();
  if (!ContentTypeAccepted()) {
    if (log_.DebugOrLog()) log_.WindowLine("Fehler: Falscher Content Type!");
    return false;
  }
  if (static_cast<std::int64_t>(Content.size()) != ContentLength) {
    if (log_.DebugOrLog()) {
      log_.LogMsg("Fehler: Falsche xml-Länge! length: " + Decimal(ContentLength) + "<>" +
                  Decimal(static_cast<std::int64_t>(Content.size())));
    }
    return false;
  }
  FindTag("methodName", Befehl);
  if (log_.DebugOrLog()) log_.LogMsg("Befehl erkannt: " + Befehl);

  if (Befehl == "showDialog") {
    FindTag("base64", DialogText);
    FindTag("boolean", DialogConfirm);
    DialogText = Base64ToStr(DialogText);
    return DialogConfirm == "0" || DialogConfirm == "1";
  }
  if (Befehl == "quitApplication" || Befehl == "nop") return true;
  if (Befehl == "askDatas") return DecodeAskDatas();
  if (log_.DebugOrLog()) log_.LogMsg("Fehler: RPC-Befehl unklar! \r\n" + Befehl);
  return false;
}

bool TRPCCall::FindTag(std::string_view name, std::string& field) {
  // Element names match without regard to ASCII case; the bytes taken keep theirs.
  const std::string lowered = Lowered(name);
  const std::string open = "<" + lowered + ">";
  const std::string close = "</" + lowered + ">";
  const std::string_view content(Content);
  const std::size_t b = FindLowered(content, open);
  const std::size_t c = b == std::string_view::npos ? b : FindLowered(content, close);
  if (c != std::string_view::npos && c > b) {
    const std::size_t from = b + open.size();
    field.assign(c < from ? std::string_view() : content.substr(from, c - from));
    return true;
  }
  if (log_.DebugOrLog()) {
    std::string line = "Fehler: Der gesuchte XML-tag\r\n<";
    line.append(name);
    line.append(">\r\nwurde nicht erkannt");
    log_.LogMsg(line);
  }
  return false;
}

int TRPCCall::GetParams(std::vector<std::string>& list) {
  list.clear();
  CutScanner params(Content, "<param>", "</param>");
  while (const auto text = params.Next()) list.emplace_back(*text);
  return static_cast<int>(list.size());
}

bool TRPCCall::DecodeAskDatas() {
  log_.DebugLine("... Starte decodieren B_Ask ...");
  log_.DebugLine("... Starte GetParams ...");
  std::vector<std::string> params;
  const int count = GetParams(params);
  if (log_.Debug()) log_.DebugLine("... Beende GetParams mit anz =" + Decimal(count));
  if (count == 3) {
    if (log_.Debug()) log_.DebugLine("... Parameter: {" + params[0] + "}{" + params[1] + "}{" + params[2] + "}");
    // Labels and names beyond the arrays are cut off; only the labels count entries.
    CutScanner labels(params[0], kBase64Open, kBase64Close);
    while (AskAnz < kMaxAsk) {
      const auto label = labels.Next();
      if (!label) break;
      ++AskAnz;
      AskLabel[AskAnz] = Base64ToStr(*label);
    }
    CutScanner names(params[1], "<value><string>", "</string></value>");
    for (int n = 1; n <= kMaxAsk; ++n) {
      const auto name = names.Next();
      if (!name) break;
      AskName[n] = *name;
    }
    for (int i = 1; i <= AskAnz; ++i) AskValue[i] = MemberValue(params[2], AskName[i]);
  }
  params.clear();
  log_.DebugLine("... Beende decodieren B_Ask ...");
  return count == 3;
}

}  // namespace qm
