# The guest's first process: runs the shell commands the host sends over a
# virtio serial port and answers each with its exit status and output.
# Line protocol, one command a line: "ID BASE64(command)" in,
# "ID STATUS BASE64(output)" out. A command that starts a program in the
# background redirects that program's output itself.
import base64
import glob
import os
import subprocess
import sys


def port_path():
    for name_file in glob.glob("/sys/class/virtio-ports/*/name"):
        with open(name_file) as f:
            if f.read().strip() == "drev.agent":
                return "/dev/" + name_file.split("/")[-2]
    sys.exit("agent: no virtio port named drev.agent")


def serve():
    env = dict(os.environ, PATH="/usr/sbin:/usr/bin:/sbin:/bin", HOME="/root", TMPDIR="/tmp")
    with open(port_path(), "r+b", buffering=0) as port:
        port.write(b"READY\n")
        pending = b""
        while True:
            chunk = port.read(4096)
            if not chunk:
                continue
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                ident, encoded = line.split(b" ", 1)
                command = base64.b64decode(encoded).decode()
                done = subprocess.run(["/bin/bash", "-c", command], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
                port.write(b"%s %d %s\n" % (ident, done.returncode, base64.b64encode(done.stdout)))


# As process 1 the agent must also reap every orphan, so it serves from a child.
if os.fork() == 0:
    serve()
    os._exit(0)
while True:
    try:
        os.wait()
    except ChildProcessError:
        os.sync()
        os.system("echo o > /proc/sysrq-trigger")
