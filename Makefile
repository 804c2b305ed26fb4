# Both targets do all set-up on a fresh Debian 12 machine.
BUILD ?= build
PACKAGES := cmake ninja-build g++ pkg-config libsqlite3-dev libxml2-dev libxslt1-dev \
            libcurl4-openssl-dev libssl-dev libcups2-dev libgtest-dev libgmock-dev libcpp-httplib-dev \
            cups-daemon cups-client \
            unixodbc-dev odbc-postgresql postgresql
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bin/addin register

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

demo: build
	bash tools/demo/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
