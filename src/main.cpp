#include "app/Launch.h"

int main(int argc, char *argv[])
{
    return launchKestrelbox(argc, argv);
}
