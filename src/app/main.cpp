/*
 * Passes argv to the recognition thread-limit restart step, then returns start_program's result.
 */
#include "app/startup.h"
#include "documents/ocr.h"

int main(int argc, char** argv)
{
    korval::restart_with_recognition_thread_limit(argv);
    return korval::start_program(argc, argv);
}
