// A test that starts a thread in a program the thread checker leaves out.
#include <thread>

void startsOne()
{
    std::thread([] {}).join();
}
