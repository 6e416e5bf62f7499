# The programs as DOS executables, in build/dos: each program's sources and the runtime of
# realdos/ compiled freestanding for 32-bit protected mode with the host's compiler, linked
# into a flat image at offset 0 and carried by the loader's MZ stub.
DOS := build/dos
DOS_OBJ := $(DOS)/obj
DOS_TOOLS := $(DOS)/tools

# No exceptions, no RTTI, no position independence, no stack protector, no CET (the
# endbr32 it puts first in every function is an invalid opcode on a 486), no unwind
# tables, no thread-safe statics (no threads) and no loop turned into a library call (the
# runtime's own memset would call itself). The system's headers declare the C functions;
# the runtime defines them.
DOS_CXXFLAGS := -m32 -march=i386 -mtune=i486 -std=c++20 -O2 -I. \
	-fno-exceptions -fno-rtti -fno-pic -fno-pie -fno-stack-protector -fcf-protection=none \
	-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-threadsafe-statics \
	-fno-tree-loop-distribute-patterns -ffunction-sections -fdata-sections \
	-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=0 \
	-Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wundef -Wwrite-strings \
	-Wmissing-declarations -Wredundant-decls -Werror
DOS_LDFLAGS := -m elf_i386 -nostdlib --gc-sections -T realdos/image.ld

# The runtime, with the script language, its reader, the key names, the messages and the
# text dump of host/, and the console both runtimes share.
DOS_RUNTIME := $(filter-out realdos/start.cpp,$(wildcard realdos/*.cpp)) \
	host/script_language.cpp host/script/reader.cpp host/keys.cpp host/message.cpp \
	host/text_dump.cpp console/console.cpp
WINDEMO_SOURCES := $(wildcard geometry/*.cpp scene/*.cpp vga/*.cpp input/*.cpp windemo/*.cpp)
RECTVIEW_SOURCES := $(wildcard geometry/*.cpp rectview/*.cpp)
FAULT_SOURCES := tests/dos/fault_program.cpp

dos_objects = $(patsubst %.cpp,$(DOS_OBJ)/%.o,$(1) $(DOS_RUNTIME)) \
	$(DOS_OBJ)/$(2)/start.o $(DOS_OBJ)/realdos/image_start.o

.PHONY: dos
dos: setup-dos $(DOS)/WINDEMO.EXE $(DOS)/RECTVIEW.EXE $(DOS)/FAULT.EXE $(DOS)/VINCA.BMP

$(DOS_OBJ)/%.o: %.cpp realdos/realdos.h dos/dos.h
	@mkdir -p $(dir $@)
	@g++ $(DOS_CXXFLAGS) -MMD -c $< -o $@

# The start, compiled for each program, names it in messages.
$(DOS_OBJ)/%/start.o: realdos/start.cpp realdos/realdos.h
	@mkdir -p $(dir $@)
	@g++ $(DOS_CXXFLAGS) -DREALDOS_PROGRAM='"$*"' -c $< -o $@

$(DOS_OBJ)/realdos/image_start.o: realdos/start.asm realdos/image.inc
	@mkdir -p $(dir $@)
	@nasm -f elf32 -I. $< -o $@

# The font table, from its glyph picture by tools/font_table, and the demo's picture by
# tools/make_picture, built for the host.
$(DOS_TOOLS)/%: tools/%.cpp tools/font_picture.cpp tools/picture.cpp
	@mkdir -p $(dir $@)
	@g++ -O2 -std=c++20 -I. $^ -o $@
$(DOS_OBJ)/font8x16_table.cpp: vga/font8x16.txt $(DOS_TOOLS)/font_table
	@mkdir -p $(dir $@)
	@$(DOS_TOOLS)/font_table $< font8x16 $@
$(DOS_OBJ)/font8x16_table.o: $(DOS_OBJ)/font8x16_table.cpp
	@g++ $(DOS_CXXFLAGS) -c $< -o $@

$(DOS)/windemo.bin: $(call dos_objects,$(WINDEMO_SOURCES),windemo) $(DOS_OBJ)/font8x16_table.o
$(DOS)/rectview.bin: $(call dos_objects,$(RECTVIEW_SOURCES),rectview)
$(DOS)/fault.bin: $(call dos_objects,$(FAULT_SOURCES),fault)
$(DOS)/%.bin: realdos/image.ld
	@ld $(DOS_LDFLAGS) $(filter %.o,$^) -o $@

$(DOS)/WINDEMO.EXE: $(DOS)/windemo.bin
$(DOS)/RECTVIEW.EXE: $(DOS)/rectview.bin
$(DOS)/FAULT.EXE: $(DOS)/fault.bin
$(DOS)/%.EXE: realdos/loader.asm realdos/image.inc
	@nasm -f bin -I. -D IMAGE='"$(filter %.bin,$^)"' -o $@ realdos/loader.asm
	@echo "dos: $@ ($$(stat -c %s $@) bytes)"

$(DOS)/VINCA.BMP: $(DOS_TOOLS)/make_picture
	@$< $@

-include $(shell find $(DOS_OBJ) -name '*.d' 2>/dev/null)
