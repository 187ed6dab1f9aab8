#!/usr/bin/env python3
"""zkl log against a real broker: mosquitto on a free port of 127.0.0.1, zkl-sim with two
modules on a pty, mosquitto_sub as the plant's subscriber. Passwords go through files and the
environment only, never a command line.

Usage: logger_broker_test.py ZKL_SIM ZKL CASE   (CASE: readings, outage, outage_qos2, will, login, tls, sigterm)
"""
import getpass, json, os, shutil, signal, socket, subprocess, sys, tempfile, time

SIM, ZKL, CASE = sys.argv[1], sys.argv[2], sys.argv[3]
work = tempfile.mkdtemp(prefix="zkl-log-test-")
procs = []


def fail(why):
    print("FAIL:", why)
    sys.exit(1)


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def start(args, **kw):
    p = subprocess.Popen(args, stdout=kw.pop("stdout", subprocess.DEVNULL),
                         stderr=kw.pop("stderr", subprocess.DEVNULL), **kw)
    procs.append(p)
    return p


def stop(p, sig=signal.SIGTERM):
    if p.poll() is None:
        p.send_signal(sig)
        p.wait(10)


def wait_for(cond, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        if cond():
            return
        time.sleep(0.05)
    fail("timed out waiting for " + what)


def make_certs():
    """A CA of the test's own and a server certificate for 127.0.0.1 signed by it."""
    def ssl(*args):
        subprocess.run(["openssl"] + list(args), check=True, cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.crt",
        "-subj", "/CN=zkl-test-ca", "-days", "2")
    ssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
        "-subj", "/CN=127.0.0.1")
    with open(os.path.join(work, "san.ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1\n")
    ssl("x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key",
        "-CAcreateserial", "-out", "server.crt", "-days", "2", "-extfile", "san.ext")
    return os.path.join(work, "ca.crt")


class Broker:
    def __init__(self, password=None, tls=False):
        self.port = free_port()
        self.conf = os.path.join(work, "broker.conf")
        lines = ["listener %d 127.0.0.1" % self.port, "persistence true",
                 "persistence_location %s/" % work,
                 "user " + getpass.getuser()]  # as root it would drop to a user who cannot write here
        if password:
            pw = os.path.join(work, "passwd")
            with open(pw, "w") as f:
                f.write("plant:%s\n" % password)
            subprocess.run(["mosquitto_passwd", "-U", pw], check=True)  # hashes it in place
            lines += ["allow_anonymous false", "password_file " + pw]
        else:
            lines += ["allow_anonymous true"]
        if tls:
            lines += ["cafile " + os.path.join(work, "ca.crt"),
                      "certfile " + os.path.join(work, "server.crt"),
                      "keyfile " + os.path.join(work, "server.key")]
        with open(self.conf, "w") as f:
            f.write("\n".join(lines) + "\n")
        self.p = None
        self.up()

    def up(self):
        self.p = start(["mosquitto", "-c", self.conf],
                       stderr=open(os.path.join(work, "broker.log"), "a"))
        wait_for(self.listening, 10, "the broker")

    def listening(self):
        try:
            socket.create_connection(("127.0.0.1", self.port), 0.2).close()
            return True
        except OSError:
            return False

    def down(self):
        stop(self.p)


class Subscriber:
    """mosquitto_sub with a persistent session, so that nothing is missed across a restart."""

    def __init__(self, broker, qos="1"):
        self.out = os.path.join(work, "sub.txt")
        env = dict(os.environ)
        args = ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(broker.port), "-t", "zkl/#",
                "-v", "-q", qos, "-c", "-i", "zkl-test-sub"]
        self.p = start(args, stdout=open(self.out, "w"), env=env)
        # Readings published before the subscription is in place would be missed: wait until a
        # probe of our own comes through.
        end = time.time() + 20
        while not any(t == "zkl/probe" for t, _ in self.lines()):
            if time.time() > end:
                fail("the subscriber did not come up")
            subprocess.run(["mosquitto_pub", "-h", "127.0.0.1", "-p", str(broker.port), "-t",
                            "zkl/probe", "-m", "ready", "-q", "1"], check=False,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(0.1)

    def lines(self):
        with open(self.out) as f:
            return [l.rstrip("\n").split(" ", 1) for l in f if " " in l]

    def readings(self):
        return [(t, json.loads(p)) for t, p in self.lines() if "/ch" in t]


sim = start([SIM, "--link", os.path.join(work, "pty"), "--module", "1:sn=11",
             "--module", "2:sn=22"], stdout=subprocess.PIPE)
if not sim.stdout.readline().startswith(b"zkl-sim ready"):
    fail("zkl-sim did not start")


def logger(broker, *extra, env=None):
    args = [ZKL, "log", "--port", os.path.join(work, "pty"), "--addr", "1,2", "--records",
            os.path.join(work, "rec"), "--queue", os.path.join(work, "queue.txt"),
            "--mqtt", "127.0.0.1:%d" % broker.port, "--interval", "0.2",
            "--config", os.path.join(work, "none.conf")] + list(extra)
    open(os.path.join(work, "none.conf"), "a").close()
    return start(args, stderr=open(os.path.join(work, "logger.log"), "a"),
                 env=env or dict(os.environ))


def record_lines(addr):
    d = os.path.join(work, "rec", "ID%d" % addr)
    lines = []
    for name in sorted(os.listdir(d)):
        with open(os.path.join(d, name)) as f:
            rows = f.read().split("\n")
        if rows[0] != "TIME\tPV-CH1\tPV-CH2\tPV-CH3\tPV-CH4\t":
            fail("record header of " + name)
        lines += [r for r in rows[1:] if r]
    return lines


def complete_error(sub, keys, repeats_ok):
    """The readings so far, and why they are not yet every reading of every record line once,
    in order, with its line's values (None when they are). At QoS 1 a reading whose
    acknowledgement the broker lost may come again: the same reading (same seq and payload)
    right after itself."""
    got = []
    for t, p in sub.readings():
        if repeats_ok and any(t == t0 and p == p0 for t0, p0 in got[-8:]):
            continue
        got.append((t, p))
    for addr, key in keys.items():
        lines = record_lines(addr)
        for ch in range(1, 5):
            seqs = [p["seq"] for t, p in got if t == "zkl/%s/ch%d" % (key, ch)]
            if seqs != list(range(1, len(lines) + 1)):
                return got, "module %d ch%d: seq %s for %d record lines" % (addr, ch, seqs,
                                                                          len(lines))
            texts = [p["text"] for t, p in got if t == "zkl/%s/ch%d" % (key, ch)]
            if texts != [l.split("\t")[ch].strip() for l in lines]:
                return got, "module %d ch%d: payload texts differ from the record lines" % (addr,
                                                                                            ch)
    return got, None


def check_complete(sub, keys, repeats_ok=False, seconds=15):
    """Waits (on a loaded machine the last readings may still be on their way) until every
    reading has arrived, and fails with the reason when they do not within the time."""
    end = time.time() + seconds
    while True:
        got, why = complete_error(sub, keys, repeats_ok)
        if why is None:
            return got
        if time.time() > end:
            fail(why)
        time.sleep(0.1)


KEYS = {1: "19-01-10-11", 2: "19-01-10-22"}

try:
    if CASE == "readings":
        b = Broker()
        sub = Subscriber(b)
        lg = logger(b, "--count", "2")
        if lg.wait(30) != 0:
            fail("zkl log --count 2 failed")
        time.sleep(0.3)
        got = check_complete(sub, KEYS)
        if len(got) != 16:
            fail("%d readings for 2 modules x 4 channels x 2 rounds" % len(got))
        for t, p in got:
            addr = p["address"]
            if t != "zkl/%s/ch%d" % (KEYS[addr], p["ch"]) or p["module"] != KEYS[addr]:
                fail("topic %s for %s" % (t, p))
            if p["status"] != "OK" or p["dp"] != 1 or not isinstance(p["pv"], float) \
                    or "%.1f" % p["pv"] != p["text"] or not isinstance(p["aux"], float):
                fail("payload " + json.dumps(p))
            if not (len(p["time"]) == 29 and p["time"][10] == "T" and p["time"][26] == ":"):
                fail("not an ISO 8601 time with its UTC offset: " + p["time"])
        status = [l for l in sub.lines() if l[0].endswith("/status")]
        for key in KEYS.values():
            if ["zkl/%s/status" % key, "online"] not in status:
                fail("no online status for " + key)
        if status[-1][1] != "offline":
            fail("no offline at the end: %s" % status)

    elif CASE in ("outage", "outage_qos2"):
        qos = "2" if CASE == "outage_qos2" else "1"
        b = Broker()
        sub = Subscriber(b, qos)
        lg = logger(b, "--qos", qos)
        wait_for(lambda: len(sub.readings()) >= 16, 30, "the first readings")
        b.down()
        n_down = len(record_lines(1))
        wait_for(lambda: len(record_lines(1)) >= n_down + 4, 30, "records while the broker is away")
        b.up()
        log_text = lambda: open(os.path.join(work, "logger.log")).read()
        wait_for(lambda: log_text().count("connected to the broker") >= 2, 30, "the reconnection")
        time.sleep(1.5)
        stop(lg)
        if lg.returncode != 0:
            fail("zkl log ended with %d" % lg.returncode)
        time.sleep(1)
        got = check_complete(sub, KEYS, repeats_ok=qos == "1")
        log = open(os.path.join(work, "logger.log")).read()
        if "lost the broker" not in log or "connected to the broker" not in log \
                or "readings wait for the broker" not in log:
            fail("the log does not tell the outage:\n" + log)

    elif CASE == "will":
        b = Broker()
        sub = Subscriber(b)
        lg = logger(b)
        wait_for(lambda: ["zkl/pty/status", "online"] in sub.lines(), 30, "online")
        stop(lg, signal.SIGKILL)
        wait_for(lambda: sub.lines()[-1] == ["zkl/pty/status", "offline"], 60, "the last will")

    elif CASE == "login":
        secret = "s3cret-Pa55"
        b = Broker(password=secret)
        env = dict(os.environ, ZKL_MQTT_PASSWORD="wrong-" + secret)
        lg = logger(b, "--user", "plant", "--once", env=env)
        rc = lg.wait(30)
        log = open(os.path.join(work, "logger.log")).read()
        if rc != 3 or "refused the login" not in log or "password" not in log:
            fail("a wrong password: exit %d, log:\n%s" % (rc, log))
        if secret in log:
            fail("the password shows in the log")
        pw = os.path.join(work, "logger.pw")
        with open(pw, "w") as f:
            f.write(secret + "\n")
        os.chmod(pw, 0o600)
        lg = logger(b, "--user", "plant", "--password-file", pw, "--once")
        if lg.wait(30) != 0:
            fail("the right password from a file was not taken:\n" +
                 open(os.path.join(work, "logger.log")).read())
        r = subprocess.run([ZKL, "log", "--port", "x", "--password", secret],
                           capture_output=True, text=True)
        if r.returncode != 2 or secret in r.stderr or "password-file" not in r.stderr:
            fail("--password on the command line: %d %s" % (r.returncode, r.stderr))
        if secret in open(os.path.join(work, "logger.log")).read():
            fail("the password shows in the log")

    elif CASE == "tls":
        ca = make_certs()
        b = Broker(tls=True)
        lg = logger(b, "--tls-ca", ca, "--once")
        if lg.wait(30) != 0 or "connected to the broker" not in open(
                os.path.join(work, "logger.log")).read():
            fail("no TLS connection with the CA:\n" + open(os.path.join(work, "logger.log")).read())
        # Without the CA the logger must not take the broker's certificate.
        other = os.path.join(work, "other-ca.crt")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        os.path.join(work, "other.key"), "-out", other, "-subj", "/CN=other",
                        "-days", "2"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        open(os.path.join(work, "logger.log"), "w").close()
        lg = logger(b, "--tls-ca", other, "--once")
        lg.wait(30)
        log = open(os.path.join(work, "logger.log")).read()
        if "connected to the broker" in log or "certificate verify failed" not in log:
            fail("a broker with a certificate of another CA was taken:\n" + log)

    elif CASE == "sigterm":
        b = Broker()
        sub = Subscriber(b)
        lg = logger(b)
        wait_for(lambda: len(sub.readings()) >= 8, 30, "readings")
        t0 = time.time()
        stop(lg)
        print("stopped %.2f s after SIGTERM" % (time.time() - t0))  # a figure, not a check
        if lg.returncode != 0:
            fail("SIGTERM: exit %d" % lg.returncode)
        time.sleep(0.5)
        check_complete(sub, KEYS)
        if sub.lines()[-1] != ["zkl/pty/status", "offline"]:
            fail("no offline after SIGTERM: %s" % sub.lines()[-3:])
    else:
        fail("unknown case " + CASE)
finally:
    for p in reversed(procs):
        if p.poll() is None:
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
shutil.rmtree(work, ignore_errors=True)  # a failure leaves it for a look
print("PASS", CASE)
