# shellcheck shell=bash
# Sourced: how a sanitized run reports. Any report fails the run: UBSan is
# built without recovery and halts, ASan and LeakSanitizer end the process
# with a non-zero code, which fails its test (the end-to-end tests check
# qmel's own exit code too).

# intercept_tls_get_addr=0: with glibc 2.36, GCC 12's LeakSanitizer misreads
# the dynamic TLS of a Qt plugin and crashes in its exit-time check
# ("Tracer caught signal 11"); without it that TLS is not scanned.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
qmel_source_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export LSAN_OPTIONS="suppressions=$qmel_source_dir/tests/sanitizers/lsan.supp:print_suppressions=0"
unset qmel_source_dir
