# Fails when a test program the thread checker's build leaves out (its folder
# is not in tess_threaded_folders of tests/CMakeLists.txt) may start a thread:
# a thread starter in one of its tests, or in the code it tests that has none
# now. Such a program must move into the list, or its races go unchecked.
#
# Run: cmake -DROOT=<repo> -P cmake/CheckSingleThread.cmake

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository> -P CheckSingleThread.cmake")
endif()

# The tests of the programs left out, and the code under test in them that
# starts no thread (the style player's sequencer does, and these tests never
# name it).
set(folders tests/synth tests/tools tests/engine tests/allocfail
            src/synth src/engine src/ChordDetect src/model src/document tools/sf2wavetable)
set(starters "std::thread" "std::jthread" "std::async" "QThread" "QtConcurrent" "pthread_create"
             "startPooled" "packLater" "CStylistMidiSequencer" "WorkerThread")

set(found "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(file IN LISTS files)
    file(READ ${file} text)
    foreach(starter IN LISTS starters)
      string(FIND "${text}" "${starter}" at)
      if(NOT at EQUAL -1)
        file(RELATIVE_PATH name ${ROOT} ${file})
        string(APPEND found "${name}: ${starter}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "may start a thread outside the thread checker's tests:\n${found}")
endif()
message(STATUS "no thread starter outside the thread checker's tests")
