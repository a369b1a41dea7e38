# The two commands of the README: `make run` and `make test`. Both install what is missing.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build run test test-asan fuzz bench install uninstall deb clean format

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: deps
	@cmake -S . -B build-asan -DBILDSVEP_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) -LE e2e

fuzz: deps
	@bash fuzz/run $(or $(FUZZ_SECONDS),300)

bench: build
	@bash bench/run

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes exactly what `make install` lays out, as the install rules of the built tree list it.
uninstall:
	@stage=$$(mktemp -d) && DESTDIR="$$stage" cmake --install $(BUILD) --prefix "$(PREFIX)" >/dev/null && \
	  (cd "$$stage" && find . ! -type d) | while read -r f; do rm -fv "$(DESTDIR)/$${f#./}"; done; \
	  rm -rf "$$stage"

deb: deps
	@bash scripts/make-deb

clean:
	rm -rf $(BUILD) build-asan build-fuzz
