# Both targets do all set-up on a fresh Debian 12 machine.
BUILD ?= build
PACKAGES := cmake ninja-build g++ pkg-config libsqlite3-dev libxml2-dev libxslt1-dev \
            libcurl4-openssl-dev libssl-dev libcups2-dev libgtest-dev libgmock-dev libcpp-httplib-dev \
            cups-daemon cups-client \
            unixodbc-dev odbc-postgresql postgresql \
            openssl sqlite3 libxml2-utils \
            qt6-base-dev qt6-translations-l10n xvfb xauth x11-xkb-utils fonts-dejavu-core tesseract-ocr libx11-dev libxtst-dev
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

# The fuzz build: clang, libFuzzer, address and undefined-behaviour sanitizers, its own folder.
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES := clang libclang-rt-dev
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

# Installs those of the Debian packages given that are missing.
define install-missing
@missing=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
done; \
if [ -n "$$missing" ]; then \
  echo "Installing:$$missing"; \
  $(SUDO) apt-get update && \
  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
fi
endef

.PHONY: all deps configure build test demo clean fuzz fuzz-deps

all: build

deps:
	$(call install-missing,$(PACKAGES))

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bin/addin register

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

fuzz-deps: deps
	$(call install-missing,$(FUZZ_PACKAGES))

fuzz: fuzz-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DADDIN_FUZZ=ON -DBUILD_TESTING=OFF \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_harnesses
	bash fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

demo: build
	bash tools/demo/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
