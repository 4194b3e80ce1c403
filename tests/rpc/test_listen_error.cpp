#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "rpc/listen_error.h"

namespace qm {
namespace {

using Step = SocketFailure::Step;

struct BoxCase {
  const char* name;
  SocketFailure failure;
  std::optional<ListenError> box;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// object's raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class ListenErrorBox : public testing::TestWithParam<BoxCase> {};

TEST_P(ListenErrorBox, OnlyAFailedListenOfThePortOpensTheBox) {
  EXPECT_EQ(ListenErrorToShow(GetParam().failure), GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ListenErrorBox,
    testing::Values(
        BoxCase{"PortInUse",
                {Step::Listen, 10048, "The bound address is already in use"},
                ListenError::PortInUse},
        BoxCase{
            "PortBelow1024", {Step::Listen, 10013, "The address is protected"}, ListenError::PortNeedsAdmin},
        BoxCase{"OtherListenErrorsOnlyLogged", {Step::Listen, 10049, "Cannot assign requested address"}, {}},
        BoxCase{"AcceptErrorsOnlyLogged", {Step::Accept, 10024, "Too many open connections"}, {}},
        // The numbers of the listen box, from another step: a send refused, an accept in use.
        BoxCase{"ASendWithTheNumberOfAProtectedPortOnlyLogged", {Step::Send, 10013, "Permission denied"}, {}},
        BoxCase{"AnAcceptWithTheNumberOfAPortInUseOnlyLogged", {Step::Accept, 10048, "Address in use"}, {}},
        BoxCase{"AMessageThatNamesANumberIsNoNumber",
                {Step::Listen, 10022, "send: [10013] and 10048 in the system's words"},
                {}}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST(SocketFailureText, NamesTheStepTheNumberAndTheSystemsWords) {
  EXPECT_EQ((SocketFailure{Step::Listen, 10048, "in use"}.Text()), "listen: [10048] in use");
  EXPECT_EQ((SocketFailure{Step::Accept, 10024, "too many"}.Text()), "accept: [10024] too many");
  EXPECT_EQ((SocketFailure{Step::Send, 10058, "pipe"}.Text()), "send: [10058] pipe");
  EXPECT_EQ((SocketFailure{Step::Receive, 10054, "reset"}.Text()), "receive: [10054] reset");
}

}  // namespace
}  // namespace qm
