# The code blocks of a Markdown file (sourced by the package tests).
# tutorial_cpp FILE: the ```cpp blocks in order, one blank line between two blocks.
tutorial_cpp() {
  awk '/^```cpp$/ { if (n++) print ""; on = 1; next } /^```/ { on = 0; next } on' "$1"
}
# tutorial_cmake FILE: the ```cmake block.
tutorial_cmake() {
  awk '/^```cmake$/ { on = 1; next } /^```/ { on = 0; next } on' "$1"
}
