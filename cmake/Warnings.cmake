# One place for the warning flags; every target of the project links vomb_warnings.
add_library(vomb_warnings INTERFACE)
target_compile_options(vomb_warnings INTERFACE
  -Wall -Wextra -Wpedantic  # the baseline every target must be clean against
  -Wshadow                  # a shadowed local in money code is a bug waiting to happen
  -Wnon-virtual-dtor        # the error classes are used through their bases
  -Wold-style-cast          # casts between counts and the working format must be visible
  -Wimplicit-fallthrough
)
# The core must never be built with fast-math: it would break the exact rounding rules.
add_compile_options(-fno-fast-math)
