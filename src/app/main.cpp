#include "app/startup.h"

int main(int argc, char** argv) { return korval::start_program(argc, argv); }
