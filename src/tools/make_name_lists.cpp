// Writes the installation's name-list file from the morphology dictionary:
//   korval-make-name-lists <dictionary folder> <output file>

#include "extraction/name_lists_from_dictionary.h"

#include <QString>

#include <iostream>

int main(int argc, char** argv) {
    // A wrong argument count exits with 2, which keeps usage errors apart from failures while
    // reading or writing (exit 1).
    if (argc != 3) {
        std::cerr << "usage: korval-make-name-lists <dictionary folder> <output file>\n";
        return 2;
    }
    try {
        // Both paths are decoded with the local 8-bit encoding, so folders with non-ASCII names
        // work as typed.
        const auto lists = korval::name_lists_from_dictionary(QString::fromLocal8Bit(argv[1]));
        korval::write_name_lists(lists, QString::fromLocal8Bit(argv[2]));
        std::cout << "korval-make-name-lists: " << lists.surnames.size() << " surnames, " << lists.names.size()
                  << " first names -> " << argv[2] << "\n";
    } catch (const std::exception& e) {
        // Any std::exception from reading the dictionary or writing the file ends here with exit
        // code 1.
        std::cerr << "korval-make-name-lists: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
