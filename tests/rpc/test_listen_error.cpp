#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "rpc/listen_error.h"

namespace qm {
namespace {

using Step = SocketFailure::Step;

struct BoxCase {
  const char* name;
  SocketFailure failure;
  int port;
  std::string box;
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class ListenErrorBox : public testing::TestWithParam<BoxCase> {};

TEST_P(ListenErrorBox, OnlyAFailedListenOfThePortSaysWhatIsWrong) {
  EXPECT_EQ(ListenErrorBoxText(GetParam().failure, GetParam().port), GetParam().box);
}

const std::string kLost = "\r\n\r\nDrucküberwachung ist ausgefallen - bitte neu anmelden!";

INSTANTIATE_TEST_SUITE_P(
    Table, ListenErrorBox,
    testing::Values(
        BoxCase{"PortInUse",
                {Step::Listen, 10048, "The bound address is already in use"},
                7654,
                "Der Port 7654 wird schon von einem anderen Programm benutzt.\r\n\r\n"
                "listen: [10048] The bound address is already in use" +
                    kLost},
        BoxCase{"PortBelow1024",
                {Step::Listen, 10013, "The address is protected"},
                80,
                "Der Port 80 liegt unter 1024 und darf nur mit Administratorrechten ge\xC3\xB6"
                "ffnet werden. "
                "Bitte in quotamelder.ini einen Port ab 1024 eintragen.\r\n\r\nlisten: [10013] "
                "The address is protected" +
                    kLost},
        BoxCase{"OtherListenErrorsOnlyLogged",
                {Step::Listen, 10049, "Cannot assign requested address"},
                7654,
                ""},
        BoxCase{"AcceptErrorsOnlyLogged", {Step::Accept, 10024, "Too many open connections"}, 7654, ""},
        // The numbers of the listen box, from another step: a send refused, an accept in use.
        BoxCase{
            "ASendWithTheNumberOfAProtectedPortOnlyLogged", {Step::Send, 10013, "Permission denied"}, 80, ""},
        BoxCase{
            "AnAcceptWithTheNumberOfAPortInUseOnlyLogged", {Step::Accept, 10048, "Address in use"}, 7654, ""},
        BoxCase{"AMessageThatNamesANumberIsNoNumber",
                {Step::Listen, 10022, "send: [10013] and 10048 in the system's words"},
                7654,
                ""}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(SocketFailureText, NamesTheStepTheNumberAndTheSystemsWords) {
  EXPECT_EQ((SocketFailure{Step::Listen, 10048, "in use"}.Text()), "listen: [10048] in use");
  EXPECT_EQ((SocketFailure{Step::Accept, 10024, "too many"}.Text()), "accept: [10024] too many");
  EXPECT_EQ((SocketFailure{Step::Send, 10058, "pipe"}.Text()), "send: [10058] pipe");
  EXPECT_EQ((SocketFailure{Step::Receive, 10054, "reset"}.Text()), "receive: [10054] reset");
}

}  // namespace
}  // namespace qm
