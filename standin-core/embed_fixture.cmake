# Turns the JSON fixture into a header, so the executable carries its seed.
file(READ ${INPUT} content)
set(chunks "")
string(LENGTH "${content}" total)
set(offset 0)
# Several short literals, concatenated by the compiler, keep each literal within portable limits.
while(offset LESS total)
  string(SUBSTRING "${content}" ${offset} 8000 piece)
  string(APPEND chunks "R\"FIXTURE(${piece})FIXTURE\"\n")
  math(EXPR offset "${offset} + 8000")
endwhile()
file(WRITE ${OUTPUT} "#pragma once\nnamespace standin {\ninline constexpr const char* kDefaultFixture =\n${chunks};\n}\n")
