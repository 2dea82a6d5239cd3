#include "cli/clitool.h"

int main(int argc, char** argv) {
    return dorvane::cli::Run(argc, argv);
}
