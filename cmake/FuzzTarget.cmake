# add_fuzz_target(<name> LIBS <targets...>): a libFuzzer executable from <name>.cpp in the
# calling folder, built by the "fuzzers" target. Its seed inputs live in corpus/<name>/ beside
# it, where perf/fuzz.sh finds them.
function(add_fuzz_target name)
  cmake_parse_arguments(F "" "" "LIBS" ${ARGN})
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE fuzzsupport ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endfunction()
