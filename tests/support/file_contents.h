#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace qm::test {

// The whole file as bytes; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& path);

// An empty folder in the temporary folder, named prefix and the test's name ('/' of a
// parameterised name as '_'), whatever an earlier run left there removed.
std::filesystem::path FreshTestFolder(std::string_view prefix, std::string testName);

// A log line of exactly size bytes, CR LF included.
std::string Line(char c, std::size_t size);

}  // namespace qm::test
