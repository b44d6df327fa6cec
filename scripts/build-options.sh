# Sourced by scripts/test.sh and scripts/test-windows.sh: the configure
# options of the normal test build, build-test, which the Windows build also
# takes its build-time programs and end-to-end drivers from. Standard C++20
# only: no compiler extension may creep in.
# shellcheck disable=SC2034
host_build_options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVKN_WERROR=ON
  -DCMAKE_CXX_FLAGS=-pedantic-errors)
