#!/usr/bin/env python3
"""The set-up's package step (scripts/install-deps.sh) in a scratch setting: apt-get,
dpkg-query and the service tools are stand-ins on the path that record each call, the
policy file lives under a scratch DPKG_ROOT. Each case checks what the step did to the
machine's services:
- everything installed, the system's own nginx among it: nothing is called but the
  package query (no service stopped, disabled or edited);
- nginx missing: while the packages install, the policy holds every service back
  (nginx's, MariaDB's), the policy is gone afterwards, and the new nginx is kept from
  starting with the machine, never stopped;
- the machine has a policy of its own: it stays as it was;
- an install that fails: the step fails and leaves no policy behind.

Usage: install_deps_test.py INSTALL_DEPS_SCRIPT
"""
import os
import shutil
import subprocess
import sys
import tempfile

STUB = """#!/bin/sh
echo "$(basename "$0") $*" >> "{log}"
"""

# dpkg-query: every package installed but those named in MISSING.
DPKG_QUERY = STUB + """for p in $MISSING; do [ "$p" = "$3" ] && exit 1; done
printf 'install ok installed'
"""

# apt-get: "install" asks the policy in force what it lets the packages' services do.
APT_GET = STUB + """[ "$1" = install ] || exit 0
policy="$DPKG_ROOT/usr/sbin/policy-rc.d"
for service in nginx mariadb cups; do
  if [ -x "$policy" ]; then "$policy" "$service" start; echo "policy $service $?" >> "{log}"
  else echo "policy $service none" >> "{log}"; fi
done
exit ${{APT_STATUS:-0}}
"""

# rm: only within the scratch folder.
RM = STUB + """for a in "$@"; do case "$a" in -*) ;; "{scratch}"/*) ;; *) exit 0 ;; esac; done
exec /bin/rm "$@"
"""

SUDO = STUB + 'exec "$@"\n'

TOOLS = ["systemctl", "update-rc.d", "deb-systemd-helper", "invoke-rc.d", "service", "useradd", "groupadd",
         "chgrp", "ln"]


def run_case(script, name, missing, own_policy, apt_status):
    scratch = tempfile.mkdtemp(prefix="vok-install-deps-")
    try:
        stubs = os.path.join(scratch, "bin")
        root = os.path.join(scratch, "root")
        os.makedirs(stubs)
        os.makedirs(os.path.join(root, "usr", "sbin"))
        log = os.path.join(scratch, "calls.log")
        open(log, "w").close()
        texts = {"dpkg-query": DPKG_QUERY, "apt-get": APT_GET, "rm": RM, "sudo": SUDO}
        for tool in TOOLS:
            texts[tool] = STUB
        for tool, text in texts.items():
            path = os.path.join(stubs, tool)
            with open(path, "w") as f:
                f.write(text.format(log=log, scratch=scratch))
            os.chmod(path, 0o755)
        policy = os.path.join(root, "usr", "sbin", "policy-rc.d")
        mine = "#!/bin/sh\n# the operator's own\nexit 0\n"
        if own_policy:
            with open(policy, "w") as f:
                f.write(mine)
            os.chmod(policy, 0o755)
        env = dict(os.environ, PATH=stubs + ":" + os.environ.get("PATH", "/usr/bin:/bin"), DPKG_ROOT=root,
                   MISSING=" ".join(missing), APT_STATUS=str(apt_status))
        done = subprocess.run(["bash", script], env=env, capture_output=True, text=True, timeout=600)
        calls = [line for line in open(log).read().splitlines()]
        problems = []
        if (done.returncode == 0) != (apt_status == 0):
            problems.append("exit status %d" % done.returncode)
        others = [c for c in calls if not c.startswith("dpkg-query ")]
        installs = [c for c in calls if c.startswith("apt-get install")]
        if not missing:
            if others:
                problems.append("calls beside the package query: %s" % others)
        else:
            if not installs or not all(p in installs[0].split() for p in missing):
                problems.append("no install of %s: %s" % (missing, others))
            policies = [c for c in calls if c.startswith("policy ")]
            expected = ["policy nginx 0", "policy mariadb 0", "policy cups 0"] if own_policy else [
                "policy nginx 101", "policy mariadb 101", "policy cups 101"]
            if policies != expected:
                problems.append("services while installing: %s, not %s" % (policies, expected))
            stopped = [c for c in calls if " stop" in c or "--now" in c or "/etc/nginx" in c]
            if stopped:
                problems.append("stopped or edited: %s" % stopped)
            disabled = [c for c in calls if c in ("systemctl disable nginx.service", "update-rc.d nginx disable")]
            if apt_status == 0 and "nginx" in missing and not disabled:
                problems.append("the new nginx is not kept from starting with the machine: %s" % others)
            if apt_status != 0 and disabled:
                problems.append("disabled after a failed install: %s" % disabled)
        if own_policy:
            if not os.path.exists(policy) or open(policy).read() != mine:
                problems.append("the machine's own policy was changed")
        elif os.path.exists(policy):
            problems.append("the install's policy was left behind")
        if problems:
            print("FAIL %s: %s\n%s%s" % (name, "; ".join(problems), done.stdout, done.stderr))
            return False
        print("ok   %s" % name)
        return True
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


# (case, packages missing, the machine has its own policy, apt-get's exit status)
CASES = [
    ("everything there, the machine's nginx among it", [], False, 0),
    ("nginx and MariaDB missing", ["nginx", "mariadb-server"], False, 0),
    ("nginx missing, the machine has its own policy", ["nginx"], True, 0),
    ("an install that fails", ["nginx"], False, 100),
]


def main():
    script = sys.argv[1]
    ok = all([run_case(script, *case) for case in CASES])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
