/*
 * Checks the message box text for a failed listen: each table row gives an error line and a port,
 * and the box is compared whole, an accept error being expected to give an empty text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "rpc/listen_error.h"

namespace qm {
namespace {

struct BoxCase {
  const char* name;
  std::string errorText;
  int port;
  std::string box;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in place of the
// object's raw bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class ListenErrorBox : public testing::TestWithParam<BoxCase> {};

TEST_P(ListenErrorBox, SaysWhatIsWrongAndNamesThePort) {
  EXPECT_EQ(ListenErrorBoxText(GetParam().errorText, GetParam().port), GetParam().box);
}

const std::string kLost = "\r\n\r\nDrucküberwachung ist ausgefallen - bitte neu anmelden!";

// The second text is split after its \xB6 because a hex escape takes in every hex digit that
// follows, and the f of "ffnet" would be read as part of it.
INSTANTIATE_TEST_SUITE_P(
    Table, ListenErrorBox,
    testing::Values(BoxCase{"PortInUse", "listen: [10048] The bound address is already in use", 7654,
                            "Der Port 7654 wird schon von einem anderen Programm benutzt.\r\n\r\n"
                            "listen: [10048] The bound address is already in use" +
                                kLost},
                    BoxCase{"PortBelow1024", "listen: [10013] The address is protected", 80,
                            "Der Port 80 liegt unter 1024 und darf nur mit Administratorrechten ge\xC3\xB6"
                            "ffnet werden. "
                            "Bitte in quotamelder.ini einen Port ab 1024 eintragen.\r\n\r\nlisten: [10013] "
                            "The address is protected" +
                                kLost},
                    BoxCase{"OtherErrorsOnlyLogged", "accept: [10024] Too many open connections", 7654, ""}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qm
