# Makes a 200 MiB design and runs the program three times.
set_tests_properties(test_interruptedcopy PROPERTIES TIMEOUT 300)
