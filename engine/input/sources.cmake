# Sources of this area, listed explicitly (paths relative to engine/).
set(ENGINE_INPUT_SOURCES
  input/Input.cpp
)
