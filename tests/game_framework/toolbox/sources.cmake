# Test sources of this area (paths relative to tests/game_framework/).
set(GF_TOOLBOX_TEST_SOURCES
  toolbox/PoolAndSingletonTest.cpp
  toolbox/LoadingAndInvokerTest.cpp
  toolbox/UtilitiesTest.cpp
  toolbox/CurrencyTest.cpp
  toolbox/PoolItemsTest.cpp
  toolbox/UiUtilitiesTest.cpp
)
