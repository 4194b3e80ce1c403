/*
 * Answers with a constant false, without probing the system.
 */
#include "tests/support/under_wine.h"

namespace qm::test {

bool UnderWine() { return false; }

}  // namespace qm::test
