# CMake generated Testfile for 
# Source directory: /work/main/engine
# Build directory: /work/main/build-fuzz/engine
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
