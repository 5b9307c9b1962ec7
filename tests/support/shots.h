// Test helpers: screenshots, the headless host, running the real programs.
#pragma once
#include <string>
#include <vector>

// Saves the screen frame through the display palette as a PNG.
bool zep_test_save_png(const std::string& path);
// Attaches the headless host with the given script (no ZEP_SCRIPT needed).
void zep_test_headless(const std::string& script);
void zep_test_headless_stop();

// A fresh temporary directory, removed by the destructor.
struct zep_temp_dir {
    std::string path;
    zep_temp_dir();
    ~zep_temp_dir();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

struct zep_run_result {
    int status;          // exit status, or 128 + signal
    std::string output;  // standard output
    std::string errors;  // standard error
    long peak_kb = 0;    // the most memory the program held at once (its peak resident size)
};
// Runs a program with extra environment entries ("NAME=value"), in dir.
zep_run_result zep_test_run(const std::string& dir, const std::vector<std::string>& argv,
                            const std::vector<std::string>& env = {});
// Runs the real editor headless in dir with the script; the staged
// resources are copied into dir first when stage is true; args follow the
// program's name.
zep_run_result zep_test_run_editor(const std::string& dir, const std::string& script, bool stage = true,
                                   const std::vector<std::string>& args = {});
// Copies the editor's staged resource files (next to the zepsprite binary) into dir.
void zep_test_stage_resources(const std::string& dir);
std::string zep_test_binary(const std::string& name);  // path of a built program
std::vector<unsigned char> zep_test_read(const std::string& path);
void zep_test_write(const std::string& path, const std::vector<unsigned char>& bytes);
