// Key binding files from a sysop: any bytes must parse without a crash, a
// leak or an over-long entry.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/keys.h"
#include "fuzz/scratch_file.h"

namespace {

// Traps at the first broken rule, so the fuzzer stops on the input that caused it.
void check(const KeyBindings& table) {
    if (table.escaped_count < 0 || table.escaped_count > kMaxEscapedKeys) __builtin_trap();
    // The search is bounded by the array's size, so a missing terminator is found without reading
    // past the field.
    if (std::memchr(table.description, 0, sizeof table.description) == nullptr) __builtin_trap();
    for (size_t i = 0; i < table.bindings.size(); ++i) {
        const KeyBinding& entry = table.bindings[i];
        if (entry.length < 1 || entry.length > kMaxKeySequence) __builtin_trap();
        if (entry.function < kFirstBindableFunction || entry.function > kLastBindableFunction) __builtin_trap();
        // Compares each entry with the earlier ones, so three entries give the pairs 1-0, 2-0 and
        // 2-1; a shared byte sequence traps even if the functions differ.
        for (size_t j = 0; j < i; ++j) {
            if (table.bindings[j].bytes() == entry.bytes()) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KeyBindings table;
    int problems = keys_parse(std::string_view(reinterpret_cast<const char*>(data), size), table, false);
    if (problems < 0) __builtin_trap();
    check(table);

    // The same bytes read through a file must give equal problem and binding counts; the bindings
    // themselves are not compared.
    KeyBindings from_file;
    int read_problems = keys_read(scratch_file::write(data, size), from_file, false);
    if (read_problems != problems || from_file.count() != table.count()) __builtin_trap();
    check(from_file);
    return 0;
}
