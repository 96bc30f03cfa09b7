#pragma once

#include "test_files.hpp"

namespace shell_test {

using test_support::read_text;
using test_support::TempDir;
using test_support::write_script;
using test_support::write_text;

}  // namespace shell_test
