// A private installation tree for one test: <tmp>/bin (the working directory while the test
// runs), <tmp>/ui with the panel files, <tmp>/help with the help pages and <tmp>/Record.
#pragma once

#include <QTemporaryDir>
#include <string>

class TestWorkdir {
public:
    TestWorkdir();  // creates the tree and changes into bin/
    ~TestWorkdir(); // changes back
    std::string bin() const;   // absolute path of bin/
    std::string root() const;  // absolute path of the tree
    // Whole content of a file in bin/ (or a path relative to bin/); empty when missing.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    void write(const std::string& name, const std::string& content) const;

private:
    QTemporaryDir dir_;
    std::string previous_;
};
