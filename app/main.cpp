// The program's entry: the application on the system's HID devices.
#include "app/runapplication.h"

int main(int argc, char** argv)
{
    return zorv::RunApplication(argc, argv, zorv::GetSystemHidBackend());
}
