// Resolves a list of another family's names against a list of the names
// Debian's repositories know and prints how many came out right:
//   resolve_measure FROM TRUTH_LIST KNOWN_NAMES [--asked | --no-table]
// FROM is arch or fedora; TRUTH_LIST as tests/fixtures/resolve/*-names.txt;
// KNOWN_NAMES one name a line. With --asked it prints instead every name the
// resolver asks the repositories about (to cut KNOWN_NAMES down to a fixture);
// with --no-table it resolves by the same name and the guesses alone.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "catalogue/shipped_files.h"
#include "resolve/name_table.h"
#include "resolve_measure.h"

namespace {

std::string read_whole(const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::cerr << "cannot read " << path << "\n";
        std::exit(1);
    }
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: resolve_measure FROM TRUTH_LIST KNOWN_NAMES [--asked]\n";
        return 2;
    }
    auto from = resolve::side_of(argv[1]);
    if (!from) {
        std::cerr << "no family named " << argv[1] << "\n";
        return 2;
    }
    auto table = resolve::read_name_table(catalogue::shipped_file("names/package-names.txt")->text);
    if (!table) {
        std::cerr << "built-in names/package-names.txt:" << table.error().line << ":"
                  << table.error().column << ": " << table.error().message << "\n";
        return 1;
    }
    auto truth = read_whole(argv[2]);
    if (argc > 4 && std::string(argv[4]) == "--asked") {
        for (const auto& name : measure::asked(*table, *from, resolve::Side::debian, truth))
            std::cout << name << "\n";
        return 0;
    }
    if (argc > 4 && std::string(argv[4]) == "--no-table") table->rows.clear();
    auto known = measure::names_of_lines(read_whole(argv[3]));
    auto figures = measure::measure(*table, *from, resolve::Side::debian, truth, known);
    for (const auto& line : figures.wrong_lines)
        std::cout << "wrong: " << line << "\n";
    std::cout << measure::figures_line(figures) << "\n";
    return 0;
}
