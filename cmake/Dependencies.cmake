# Every library the build links, found once here. The Debian packages that
# provide them are listed in scripts/install-deps.sh.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(fmt REQUIRED)
find_package(spdlog REQUIRED)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc)
