#pragma once

namespace qm::test {

// The Windows build's tests run under Wine, whose sockets differ from Windows' in a few
// points; the cases that meet one say so when they skip. One source file per platform.
bool UnderWine();

}  // namespace qm::test
