// The loopback sshd of the SFTP suite for the browser tests: started with its
// own config and test accounts in a fresh folder, it prints one line
//   BM_SSHD <port> <key user> <private key path> <key user's start folder>
// and runs until its standard input closes (the test ends or dies), then
// stops sshd and removes the folder. A file named on the command line is made
// in the start folder so the test has something to list.
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "net_servers.h"

int main(int argc, char** argv) {
  using namespace bm::net::test;
  char scratch_template[] = "/tmp/bm-sshd-XXXXXX";
  const char* made = ::mkdtemp(scratch_template);
  if (made == nullptr) return 1;
  std::string scratch = made;
  SshServer ssh;
  try {
    ssh.start(scratch);
    for (int i = 1; i < argc; ++i) write_file(ssh.home(kKeyUser) + "/" + argv[i], std::string("from sftp\n"));
    chown_tree(ssh.home(kKeyUser), kKeyUser);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    ssh.stop_server();
    fs::remove_all(scratch);
    return 1;
  }
  std::cout << "BM_SSHD " << ssh.port << " " << kKeyUser << " " << ssh.key("ed25519") << " " << ssh.home(kKeyUser)
            << std::endl;
  char buffer[256];
  while (::read(0, buffer, sizeof buffer) > 0) {
  }
  ssh.stop_server();
  fs::remove_all(scratch);
  return 0;
}
