# Installs what building and testing need on a Debian machine, when it is missing (through sudo
# when not run as root); with VINDBAK_SETUP=build, only what building the program needs. Sourced
# by scripts/demo, scripts/test and the scripts they run.
# lld lays out the functions of the start together (src/startup.order); valgrind lets the test
# startup_order see which functions the start runs.
vindbak_packages="cmake ninja-build g++ pkg-config libncurses-dev lld"
if [ "${VINDBAK_SETUP:-}" != build ]; then
  vindbak_packages="$vindbak_packages libgtest-dev libgmock-dev libbenchmark-dev tmux python3"
  vindbak_packages="$vindbak_packages valgrind"
fi
vindbak_missing=""
for p in $vindbak_packages ${VINDBAK_EXTRA_PACKAGES:-}; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || vindbak_missing="$vindbak_missing $p"
done
if [ -n "$vindbak_missing" ]; then
  echo "Installing:$vindbak_missing"
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=""; else sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq $vindbak_missing
fi

vindbak_build() {  # vindbak_build DIR [cmake options...]
  local dir="$1"; shift
  cmake -S "$vindbak_root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir"
}
