# Short commands over the CMake build. Every target first installs what it uses and is
# missing (tools/setup.sh, one list a target).
JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
# Beside the suite's own tree, so that suites in several trees can run at once.
THREAD := $(TEST)-thread

include realdos/build.mk

.PHONY: run test rectview windemo setup profile release bench benchmarks fuzz soak clean web serve pictures

run: windemo

setup:
	@tools/setup.sh

setup-%:
	@tools/setup.sh $*

# Configures a tree (-B) quietly: what CMake said shows only when it fails.
CMAKE := cmake -S . -G Ninja
CONFIGURE := tools/quietly.sh $(CMAKE)

# Release builds are compiled by profile feedback: a tree built to count its branches runs
# the fixed scripts of tests/trace_scripts, and the release and benchmark trees are compiled
# by those counts. What the programs do stays the same; only the compiled code is laid out
# for the ways the runs took.
PROFILE_TREE := build/profile
PROFILE := $(abspath $(PROFILE_TREE))/counts
profile: setup-run
	@$(CONFIGURE) -B $(PROFILE_TREE) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
		-DPROFILE_GENERATE=$(PROFILE)
	@cmake --build $(PROFILE_TREE) -j $(JOBS)
	@tools/train.sh $(PROFILE_TREE) $(PROFILE)

release: profile
	@$(CONFIGURE) -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
		-DPROFILE_USE=$(PROFILE)
	@cmake --build $(RELEASE) -j $(JOBS)

rectview: release
	@$(RELEASE)/rectview/rectview

# Run from its own directory, where the build puts vinca.bmp.
windemo: release
	@cd $(RELEASE)/windemo && ./windemo

CONFIGURE_TEST := $(CONFIGURE) -B $(TEST) -DCMAKE_BUILD_TYPE=Debug \
	-DWARNINGS_AS_ERRORS=ON -DSANITIZE=address,undefined

# The suite: everything under address and undefined-behaviour sanitizers, then the tests
# that use threads under the thread sanitizer; one verdict line for both comes last.
test: setup-test
	@if $(DOS_RUNS_HERE); then $(MAKE) --no-print-directory -j $(JOBS) dos; fi
	@$(CONFIGURE_TEST)
	@cmake --build $(TEST) -j $(JOBS)
	@$(CONFIGURE) -B $(THREAD) -DCMAKE_BUILD_TYPE=Debug -DWARNINGS_AS_ERRORS=ON \
		-DSANITIZE=thread
	@cmake --build $(THREAD) -j $(JOBS) --target input_test
	@JOBS=$(JOBS) tools/suite.sh $(TEST) $(THREAD)/tests/input_test

# The DOS programs in DOSBox (tools/dosbox_run.sh holds its settings): `make dos-run` starts
# windemo in DOSBox's window, `make dos-run PROGRAM=rectview` the viewer; DOSBox closes when
# the program ends; its screenshot key (Ctrl-F5) writes into build/dos/captures. The suite's
# DOS runs use the DOS build wherever it can be made and run; elsewhere they are skipped.
PROGRAM ?= windemo
DOS_RUNS_HERE := { nasm -v && echo '\#include <cstdint>' | g++ -m32 -x c++ -fsyntax-only - && \
	command -v dosbox; } >/dev/null 2>&1
.PHONY: dos-run
dos-run: setup-dos-run dos
	@case "$(PROGRAM)" in windemo | rectview) ;; \
	*) echo "dos-run: PROGRAM is windemo or rectview, not '$(PROGRAM)'" >&2; exit 2 ;; esac
	@tools/dosbox_run.sh --window --captures $(DOS)/captures $(DOS) \
		$(shell echo '$(PROGRAM)' | tr a-z A-Z).EXE

# The README's pictures in doc/, made by the headless host; and a drag under the paint flash
# and the bus panel as the window shows it on SDL's offscreen driver, kept by the test that
# checks that step.
pictures: setup-pictures release
	@tools/pictures.sh $(RELEASE) doc
	@$(CONFIGURE_TEST)
	@cmake --build $(TEST) -j $(JOBS) --target host_flash_test tty_cells
	@FLASH_PICTURE=$(CURDIR)/doc/flash_drag.png $(TEST)/tests/host_flash_test --gtest_brief=1 \
		--gtest_filter=WindowViews.DragStepShowsItsWritesAndCounts
	@tools/terminal_picture.sh $(RELEASE) $(TEST)/tests/tty_cells doc/terminal.png
	@PAGE_PICTURE=$(CURDIR)/doc/page.png /usr/bin/python3 tests/web_page_test.py $(TEST)

# Both programs for the browser, built with emscripten: a page for each in $(WEB), beside
# its script and WebAssembly; `make serve` serves them on this machine.
WEB := build/web
WEB_TREE := build/emscripten
web: setup-web
	@tools/quietly.sh emcmake $(CMAKE) -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release \
		-DWEB_DIR=$(abspath $(WEB))
	@cmake --build $(WEB_TREE) -j $(JOBS)

serve: web
	@echo "windemo: http://127.0.0.1:8000/  rectview: http://127.0.0.1:8000/rectview.html"
	@/usr/bin/python3 -m http.server --bind 127.0.0.1 --directory $(WEB) 8000

# Builds the benchmarks, runs every one and prints their results as tables (tools/bench.sh).
# Each case is run for a moment before it is timed: a core that was idle runs slower at
# first. QUICK=1 times each case briefly, about a minute in all. The session cases' own
# instructions are counted with callgrind (tools/count_instructions.sh), and the tables
# price them with the bus counts on a 486 with an ISA VGA card.
BENCH := build/bench
bench: setup-bench profile
	@$(CONFIGURE) -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTS=OFF \
		-DBUILD_BENCHMARKS=ON -DPROFILE_USE=$(PROFILE)
	@cmake --build $(BENCH) -j $(JOBS)
	@QUICK=$(QUICK) tools/bench.sh $(BENCH)

benchmarks: bench

# Fuzzing: every tests/fuzz/<name>_fuzz.cpp built with clang and libFuzzer and run from its
# checked-in corpus for FUZZ_SECONDS, by default an even share of FUZZ_BUDGET seconds for
# all of them (at least one each). What a run finds goes to build/fuzz/corpus/<name>; an
# input that crashes, hangs or runs out of memory is kept in tests/fuzz/corpus/<name>, so
# that the suite replays it from then on, and the run fails.
FUZZ_TARGETS := $(patsubst tests/fuzz/%_fuzz.cpp,%,$(wildcard tests/fuzz/*_fuzz.cpp))
FUZZ_BUDGET ?= 150
FUZZ_SECONDS ?= $(shell n=$$(( $(FUZZ_BUDGET) / $(words $(FUZZ_TARGETS)) )); \
	[ $$n -ge 1 ] && echo $$n || echo 1)
fuzz: setup-fuzz
	@$(CONFIGURE) -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTS=OFF -DFUZZ=ON \
		-DSANITIZE=address,undefined,fuzzer-no-link
	@cmake --build build/fuzz -j $(JOBS)
	@for t in $(FUZZ_TARGETS); do \
		mkdir -p build/fuzz/corpus/$$t; \
		log=build/fuzz/$$t.log; \
		build/fuzz/tests/fuzz/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
			-close_fd_mask=2 -artifact_prefix=tests/fuzz/corpus/$$t/ \
			build/fuzz/corpus/$$t tests/fuzz/corpus/$$t 2>$$log || \
			{ tail -n 60 $$log; echo "fuzz: $$t failed; the input is kept in tests/fuzz/corpus/$$t"; \
			  exit 1; }; \
		echo "fuzz: $$t: $$(grep -o 'Done [0-9]* runs in [0-9]* second(s)' $$log)"; \
	done

# The soak: a million random pointer events and drags through windemo on the headless host,
# beside a run of ten thousand (tests/soak.sh); optimised, with the assertions kept.
soak: setup-suite
	@$(CONFIGURE) -B build/soak -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
		-DWARNINGS_AS_ERRORS=ON
	@cmake --build build/soak -j $(JOBS) --target soak
	@tests/soak.sh build/soak/tests/soak

clean:
	rm -rf build
