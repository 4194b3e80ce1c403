/*
 * Sends a ProgramStatus through EncodeStatus and DecodeStatus and expects the same value back,
 * then feeds the decoder replies it has to refuse. The last tests check what a person or a script
 * sees of a status: the text of StatusText and the number of StatusExitCode.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/program_status.h"

namespace qm {
namespace {

// A status with everything in order: logTrouble stays unset, and the balance is in hundredths, so
// 1234 is shown as 12.34.
ProgramStatus Serving() {
  ProgramStatus status;
  status.listening = true;
  status.port = 7654;
  status.clientIP = "10.0.0.5";
  status.DruckQuota = 1234;
  status.lastCall = "2027-01-01 18:56:08";
  status.lastMethod = "showDialog";
  status.logFile = "/home/anna/.local/state/quotamelder/q.log";
  return status;
}

TEST(ProgramStatusTest, ReplyCarriesEveryFieldAcross) {
  ProgramStatus status = Serving();
  status.logTrouble = "it belongs to another user";
  EXPECT_EQ(DecodeStatus(EncodeStatus(status)), status);
  EXPECT_EQ(DecodeStatus(EncodeStatus(ProgramStatus{})), ProgramStatus{});
}

// The reply has one key=value per line, so a raw line end in a path would start a second listening
// line. It arrives as a question mark instead.
TEST(ProgramStatusTest, LineEndInAValueCannotForgeAnother) {
  ProgramStatus status = Serving();
  status.logFile = "/tmp/x\nlistening=0";
  const auto decoded = DecodeStatus(EncodeStatus(status));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(decoded->listening);
  EXPECT_EQ(decoded->logFile, "/tmp/x?listening=0");
}

TEST(ProgramStatusTest, WhatIsNoReplyIsRefused) {
  const std::string reply = EncodeStatus(Serving());
  // In turn: nothing, a wrong first line, a reply cut by its last byte, a letter within a number,
  // and a line without an equals sign.
  for (const std::string& bad : {std::string(), std::string("show\n"), reply.substr(0, reply.size() - 1),
                                 std::string("quotamelder-status 1\nport=76x4\n"),
                                 std::string("quotamelder-status 1\nno equals sign\n")}) {
    EXPECT_FALSE(DecodeStatus(bad)) << bad;
  }
  // A later version's keys are passed over.
  EXPECT_EQ(DecodeStatus("quotamelder-status 1\nport=80\nuptime=5\n")->port, 80);
}

TEST(ProgramStatusTest, TextAndExitStatusOfAServingProgram) {
  EXPECT_EQ(StatusText(Serving()),
            "Quotamelder runs and listens on port 7654.\n"
            "  Serves calls from:  10.0.0.5\n"
            "  Balance:            12.34 credit units\n"
            "  Last call:          2027-01-01 18:56:08 (showDialog)\n"
            "  Log file:           /home/anna/.local/state/quotamelder/q.log\n");
  EXPECT_EQ(StatusExitCode(Serving()), 0);
}

// The default status has no balance and no last call, which the text spells out. A set logTrouble
// adds a line below the log file.
TEST(ProgramStatusTest, TextAndExitStatusOfAProgramThatDoesNotListen) {
  ProgramStatus status;
  status.port = 7654;
  status.clientIP = "*";
  status.logFile = "/srv/q.log";
  status.logTrouble = "it is a symbolic link";
  EXPECT_EQ(StatusText(status),
            "Quotamelder runs, but does not listen on port 7654: no call of the print server reaches it.\n"
            "  Serves calls from:  every address (set in the debug window)\n"
            "  Balance:            unknown\n"
            "  Last call:          none since the start\n"
            "  Log file:           /srv/q.log\n"
            "                      not written: it is a symbolic link\n");
  EXPECT_EQ(StatusExitCode(status), 1);
}

}  // namespace
}  // namespace qm
